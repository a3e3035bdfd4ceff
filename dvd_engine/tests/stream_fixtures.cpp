#include "stream_fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "utf16.h"

extern char** environ;

namespace ostrevane::testing {

std::string MakeTestDir(const std::string& name) {
  const char* sandbox = std::getenv("VANTIRO_TEST_SANDBOX");
  std::filesystem::path root = sandbox ? sandbox : std::filesystem::temp_directory_path() / "ostrevane-tests";
  const std::filesystem::path dir = root / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

int RunProgram(const std::vector<std::string>& argv, const std::string& logFile) {
  std::vector<char*> args;
  for (const std::string& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string sink = logFile.empty() ? "/dev/null" : logFile;
  posix_spawn_file_actions_addopen(&actions, 1, sink.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    return -1;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string paths = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= paths.size()) {
    const size_t end = paths.find(':', start);
    const std::string dir = paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) {
      return true;
    }
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return false;
}

std::string MakeDvdStream(const std::string& dir, const std::string& name, const StreamSpec& spec) {
  const char* source = std::getenv("VANTIRO_SOURCE_DIR");
  const std::string script = std::string(source ? source : ".") + "/dvd_engine/tests/make_dvd_stream.sh";
  const std::string out = dir + "/" + name;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", spec.seconds);
  const int rc = RunProgram({"bash", script, out, spec.standard, spec.size, spec.aspect, spec.audio,
                             std::to_string(spec.channels), seconds},
                            out + ".log");
  return rc == 0 ? out : std::string();
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::u16string U16(const std::string& path) { return FromUtf8(path); }

int ProgressRecorder::ReportProgress(int phase, double stepPercent, int titleIndex) {
  reports.push_back({phase, stepPercent, titleIndex});
  return static_cast<int>(reports.size()) - 1 == cancelAtReport ? 1 : 0;
}

}  // namespace ostrevane::testing
