/*
 * Gives two ways to read a disc image in whole blocks through BlockReader: from a regular file by
 * descriptor, or through a caller's function. Both refuse a range past the end before they read,
 * and both report failure by throwing. The file reader measures the file once when it is opened,
 * and every later range check and padding sum rests on that size.
 */
#include "vantiro/mastering/block_reader.h"

#include "vantiro/mastering/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantiro::mastering {
namespace {

class FileBlockReader final : public BlockReader {
 public:
  explicit FileBlockReader(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw MasteringError(ErrorKind::SourceFile, std::strerror(errno), path);
    struct stat st {};
    // The destructor does not run when a constructor throws, so the descriptor has to be closed
    // here by hand.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      throw MasteringError(ErrorKind::SourceFile, "Not a regular file", path);
    }
    bytes_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~FileBlockReader() override { ::close(fd_); }

  void read(std::uint64_t lba, std::uint32_t count, std::byte* out) override {
    // Testing lba first keeps the subtraction from wrapping below zero, and comparing count with
    // what is left avoids a sum that could overflow.
    if (lba > blockCount() || count > blockCount() - lba) {
      throw MasteringError(ErrorKind::MalformedImage, "Block beyond the end of the image", path_);
    }
    const std::uint64_t want = std::uint64_t(count) * kBlockSize;
    const std::uint64_t start = lba * kBlockSize;
    // The bytes the file held when it was measured; only the last block's
    // tail past them is padding.
    const std::uint64_t held = std::min(want, bytes_ - std::min(bytes_, start));
    std::uint64_t done = 0;
    while (done < held) {
      const ssize_t n = ::pread(fd_, out + done, held - done, static_cast<off_t>(start + done));
      // An interrupted call leaves done as it was, so the same offset is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw MasteringError(ErrorKind::SourceFile, std::strerror(errno), path_);
      // Ended early: the file was cut after it was measured. Its blocks are
      // gone, and zeros in their place would pass for data.
      if (n == 0) throw MasteringError(ErrorKind::SourceFile, "The image file became shorter while it was read", path_);
      done += static_cast<std::uint64_t>(n);
    }
    // With 2048-byte blocks a 5000-byte file has 3 blocks; reading block 2 starts at 4096, holds
    // 904 bytes and gets 1144 zeros.
    std::memset(out + held, 0, want - held);
  }

  std::uint64_t blockCount() const override { return (bytes_ + kBlockSize - 1) / kBlockSize; }

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t bytes_ = 0;
};

class CallbackBlockReader final : public BlockReader {
 public:
  CallbackBlockReader(BlockReadFunction read, std::uint64_t count) : read_(std::move(read)), count_(count) {}
  void read(std::uint64_t lba, std::uint32_t count, std::byte* out) override {
    // The range is tested first, so the function is not called for blocks beyond count_.
    if (lba > count_ || count > count_ - lba || !read_(lba, count, out)) {
      throw MasteringError(ErrorKind::MalformedImage, "Blocks could not be read from the medium");
    }
  }
  std::uint64_t blockCount() const override { return count_; }

 private:
  BlockReadFunction read_;
  std::uint64_t count_;
};

}  // namespace

std::shared_ptr<BlockReader> openImageFile(const std::string& path) {
  return std::make_shared<FileBlockReader>(path);
}

std::shared_ptr<BlockReader> makeBlockReader(BlockReadFunction read, std::uint64_t blockCount) {
  return std::make_shared<CallbackBlockReader>(std::move(read), blockCount);
}

}  // namespace vantiro::mastering
