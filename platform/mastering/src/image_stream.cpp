#include "vantiro/mastering/image_stream.h"

#include "layout.h"
#include "vantiro/mastering/errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vantiro::mastering {

ImageStream::ImageStream(const Compilation& compilation, const ImageSettings& settings)
    : layout_(std::make_unique<Layout>(compilation, settings)) {}
ImageStream::~ImageStream() = default;
ImageStream::ImageStream(ImageStream&&) noexcept = default;
ImageStream& ImageStream::operator=(ImageStream&&) noexcept = default;

std::uint64_t ImageStream::startLba() const { return layout_->startLba(); }
std::uint64_t ImageStream::blockCount() const { return layout_->blockCount(); }
std::uint32_t ImageStream::descriptorBlockCount() const { return layout_->descriptorBlocks(); }
void ImageStream::read(std::uint64_t index, std::uint32_t count, std::byte* out) { layout_->read(index, count, out); }
void ImageStream::setFileProblemHandler(FileProblemHandler handler) { layout_->onProblem = std::move(handler); }

namespace {

constexpr std::uint32_t kChunkBlocks = 64;  // 128 KiB per read and write: stays in the CPU cache between the two copies

class OutputFile {
 public:
  OutputFile(const std::string& path, int flags) : path_(path) {
    fd_ = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
    if (fd_ < 0) fail();
  }
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  void writeAt(std::uint64_t offset, const std::byte* data, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
      const ssize_t n = ::pwrite(fd_, data + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) fail();
      done += static_cast<std::size_t>(n);
    }
  }
  void setSize(std::uint64_t bytes) {
    if (::ftruncate(fd_, static_cast<off_t>(bytes)) != 0) fail();
  }
  void close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail();
  }

 private:
  [[noreturn]] void fail() { throw MasteringError(ErrorKind::OutputFile, std::strerror(errno), path_); }
  std::string path_;
  int fd_ = -1;
};

bool allZero(const std::byte* p, std::size_t n) {
  static const std::byte zeros[kBlockSize] = {};
  for (std::size_t i = 0; i < n; i += kBlockSize) {
    if (std::memcmp(p + i, zeros, kBlockSize) != 0) return false;
  }
  return true;
}

// Copies the stream into the file at fileOffset. A new file may leave runs of
// zeros as holes (sparse), which reads back the same.
void copyStream(ImageStream& stream, OutputFile& out, std::uint64_t fileOffset, const WriteProgress& progress,
                bool holes) {
  std::vector<std::byte> buffer(std::size_t(kChunkBlocks) * kBlockSize);
  const std::uint64_t total = stream.blockCount();
  for (std::uint64_t done = 0; done < total;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkBlocks, total - done));
    stream.read(done, n, buffer.data());
    const std::size_t bytes = std::size_t(n) * kBlockSize;
    if (!holes || !allZero(buffer.data(), bytes)) out.writeAt(fileOffset + done * kBlockSize, buffer.data(), bytes);
    done += n;
    if (progress && !progress(done, total)) throw MasteringError(ErrorKind::Cancelled, "Cancelled");
  }
}

}  // namespace

void writeImageFile(ImageStream& stream, const std::string& path, const WriteProgress& progress) {
  OutputFile out(path, O_CREAT | O_TRUNC);
  try {
    copyStream(stream, out, 0, progress, true);
    out.setSize(stream.requiredBytes());
    out.close();
  } catch (...) {
    // A partial image is of no use to anyone.
    ::unlink(path.c_str());
    throw;
  }
}

void appendToImageFile(ImageStream& stream, const std::string& path, const WriteProgress& progress) {
  if (stream.startLba() < 32) {
    throw MasteringError(ErrorKind::Settings, "A later session must start after the first 32 blocks");
  }
  OutputFile out(path, 0);
  copyStream(stream, out, stream.startLba() * kBlockSize, progress, false);
  // Readers of an image file find the newest session through block 16.
  std::vector<std::byte> descriptors(std::size_t(stream.descriptorBlockCount()) * kBlockSize);
  stream.read(16, stream.descriptorBlockCount(), descriptors.data());
  out.writeAt(16 * kBlockSize, descriptors.data(), descriptors.size());
  out.close();
}

std::uint64_t nextSessionStart(const BlockReader& medium) { return (medium.blockCount() + 31) / 32 * 32; }

}  // namespace vantiro::mastering
