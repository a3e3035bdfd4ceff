#pragma once

#include <string>
#include <vector>

namespace vantiro::mastering::testing {

// Runs a program with an argument list; its standard output and error go to
// output. Returns the exit status (-1 when it could not start).
int run(const std::vector<std::string>& argv, std::string* output = nullptr);

// A fresh folder under the test sandbox, removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
void makeFolders(const std::string& path);

// A small tree with the names that trouble image writers: spaces, non-ASCII,
// deep folders, empty files and folders, names that clash when shortened.
void makeAwkwardTree(const std::string& root);

// True when `diff -r` finds the folders equal; the differences go to report.
// Names matching a pattern of skip are left out of the comparison.
bool sameTree(const std::string& a, const std::string& b, std::string* report = nullptr,
              const std::vector<std::string>& skip = {});

}  // namespace vantiro::mastering::testing
