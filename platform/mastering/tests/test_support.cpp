/*
 * Gives the tests their disk folders and files, and runs outside programs for them. A test usually
 * fills a TempDir through writeFile() or makeAwkwardTree(), writes an image there, and checks it
 * with a tool started by run() or with sameTree(), which is itself a run of diff. run() sends the
 * program's output to a temporary file and loads it with readFile() after the program ends, so
 * large output cannot block the child as a full pipe would.
 */
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantiro::mastering::testing {
namespace fs = std::filesystem;

int run(const std::vector<std::string>& argv, std::string* output) {
  // A writable array, because mkstemp puts the real name in place of the X characters.
  char tmpl[] = "/tmp/mastering-run-XXXXXX";
  const int fd = ::mkstemp(tmpl);
  if (fd < 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  // Both streams share one open file and its offset, so neither overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, fd, 2);
  // A program that asks a question gets end of input instead of waiting for an answer.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Readers print and create names in the locale's character set: make it UTF-8.
  std::vector<std::string> env{"LC_ALL=C.UTF-8"};
  // Drops an inherited LC_ALL, so the one set above is the only one.
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("LC_ALL=", 0) != 0) env.emplace_back(*e);
  }
  // Pointers are taken once env is complete; adding to it later could move the strings.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fd);
  int status = -1;
  // Waiting first makes sure the output is complete when it is read.
  if (rc == 0) ::waitpid(pid, &status, 0);
  if (output) *output = readFile(tmpl);
  ::unlink(tmpl);
  if (rc != 0) return -1;
  // A program ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TempDir::TempDir() {
  const char* sandbox = std::getenv("VANTIRO_TEST_SANDBOX");
  const std::string base = sandbox ? sandbox : "/tmp";
  fs::create_directories(base);
  std::string tmpl = base + "/mastering-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void makeFolders(const std::string& path) { fs::create_directories(path); }

void makeAwkwardTree(const std::string& root) {
  writeFile(root + "/readme.txt", "hello\n");
  writeFile(root + "/name with spaces.doc", "spaces\n");
  writeFile(root + "/Ünïcødé ファイル.txt", "non-ascii\n");
  writeFile(root + "/empty.bin", "");
  makeFolders(root + "/empty folder");
  std::string deep = root;
  for (int i = 1; i <= 10; ++i) deep += "/level" + std::to_string(i);
  writeFile(deep + "/bottom.dat", "deep\n");
  writeFile(root + "/a very long file name that does not fit in eight plus three.text", "long\n");
  writeFile(root + "/a very long file name that does not fit in eight plus three.txt", "long 2\n");
  writeFile(root + "/multi.part.name.tar.gz", std::string(5000, 'x'));
  std::string big;
  // The 26-letter pattern does not divide 2048, so neighbouring blocks differ and a misplaced one
  // shows.
  for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + i % 26);
  writeFile(root + "/data/block spanning.bin", big);
  for (int i = 0; i < 120; ++i) writeFile(root + "/many/file" + std::to_string(i) + ".txt", std::to_string(i));
}

bool sameTree(const std::string& a, const std::string& b, std::string* report, const std::vector<std::string>& skip) {
  std::string out;
  std::vector<std::string> args{"diff", "-r"};
  for (const auto& pattern : skip) args.insert(args.end(), {"-x", pattern});
  args.insert(args.end(), {a, b});
  const int rc = run(args, &out);
  if (report) *report = out;
  // diff returns 0 only for equal trees; differences, errors and a failed start all give false.
  return rc == 0;
}

}  // namespace vantiro::mastering::testing
