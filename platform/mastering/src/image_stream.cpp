#include "vantiro/mastering/image_stream.h"

#include "layout.h"
#include "vantiro/mastering/errors.h"

#include <algorithm>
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
  int fd() const { return fd_; }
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

// Copies the stream into the file at fileOffset, every block written (what
// lay there before is overwritten).
void copyStream(ImageStream& stream, OutputFile& out, std::uint64_t fileOffset, const WriteProgress& progress) {
  std::vector<std::byte> buffer(std::size_t(kChunkBlocks) * kBlockSize);
  const std::uint64_t total = stream.blockCount();
  for (std::uint64_t done = 0; done < total;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunkBlocks, total - done));
    stream.read(done, n, buffer.data());
    out.writeAt(fileOffset + done * kBlockSize, buffer.data(), std::size_t(n) * kBlockSize);
    done += n;
    if (progress && !progress(done, total)) throw MasteringError(ErrorKind::Cancelled, "Cancelled");
  }
}

}  // namespace

void writeImageFile(ImageStream& stream, const std::string& path, const WriteProgress& progress) {
  OutputFile out(path, O_CREAT | O_TRUNC);
  try {
    stream.layout_->writeNewFile(out.fd(), path, progress);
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
  copyStream(stream, out, stream.startLba() * kBlockSize, progress);
  // Readers of an image file find the newest session through block 16, whose
  // volume space reaches to the session's end.
  std::vector<std::byte> descriptors(std::size_t(stream.descriptorBlockCount()) * kBlockSize);
  stream.read(16, stream.descriptorBlockCount(), descriptors.data());
  out.writeAt(16 * kBlockSize, descriptors.data(), descriptors.size());
  // The session's own descriptors give its own size, as the chain of sessions
  // on an image file is kept: tools that list the sessions step from each
  // session's start by that size to the next.
  for (std::size_t at = 0; at < descriptors.size(); at += kBlockSize) {
    auto* b = reinterpret_cast<std::uint8_t*>(descriptors.data() + at);
    if (std::memcmp(b + 1, "CD001", 5) != 0 || (b[0] != 1 && b[0] != 2)) continue;
    const auto blocks = static_cast<std::uint32_t>(stream.blockCount());
    for (int i = 0; i < 4; ++i) {
      b[80 + i] = static_cast<std::uint8_t>(blocks >> (8 * i));
      b[87 - i] = static_cast<std::uint8_t>(blocks >> (8 * i));
    }
  }
  out.writeAt((stream.startLba() + 16) * kBlockSize, descriptors.data(), descriptors.size());
  out.close();
}

std::uint64_t nextSessionStart(const BlockReader& medium) {
  static constexpr std::uint64_t kAlign = 32;
  auto roundUp = [](std::uint64_t blocks) { return std::max(kAlign, (blocks + kAlign - 1) / kAlign * kAlign); };
  // Reading blocks leaves the medium as it was; the readers only keep a file open.
  auto& reader = const_cast<BlockReader&>(medium);
  std::vector<std::byte> block(kBlockSize);
  for (std::uint64_t lba = 16; lba < 16 + 64 && lba < medium.blockCount(); ++lba) {
    reader.read(lba, 1, block.data());
    const auto* b = reinterpret_cast<const std::uint8_t*>(block.data());
    if (std::memcmp(b + 1, "CD001", 5) != 0 || b[0] == 255) break;
    if (b[0] == 1) {
      // The volume space size of a later session counts from the medium's first block.
      const std::uint32_t volumeBlocks = std::uint32_t(b[80]) | (std::uint32_t(b[81]) << 8) |
                                         (std::uint32_t(b[82]) << 16) | (std::uint32_t(b[83]) << 24);
      return roundUp(volumeBlocks);
    }
  }
  return roundUp(medium.blockCount());
}

}  // namespace vantiro::mastering
