#pragma once

#include <stdexcept>
#include <string>

namespace vantiro::mastering {

// Every failure of this library is a MasteringError; its kind tells the engine
// which of its error kinds to raise (a source file, the output, a broken image,
// settings the image cannot be written with).
enum class ErrorKind { SourceFile, OutputFile, MalformedImage, Settings, Cancelled };

class MasteringError : public std::runtime_error {
 public:
  MasteringError(ErrorKind kind, const std::string& message, std::string path = {})
      : std::runtime_error(message), kind_(kind), path_(std::move(path)) {}
  ErrorKind kind() const { return kind_; }
  // The file the error is about, when there is one.
  const std::string& path() const { return path_; }

 private:
  ErrorKind kind_;
  std::string path_;
};

}  // namespace vantiro::mastering
