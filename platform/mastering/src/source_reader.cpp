/*
 * Fills the stream's buffers with the bytes of a data item, taken from a disk file, from extents
 * on another medium, or as zeros when it has neither. A failed or short source goes through one
 * common ending, which zero-fills the rest and lets the handler decide whether to go on. The open
 * descriptor and its path live on between calls, so successive reads of one file open it once.
 */
#include "source_reader.h"

#include "vantiro/mastering/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vantiro::mastering {
namespace {

constexpr std::uint64_t kSequentialMin = 1 << 20;

}  // namespace

SourceReader::~SourceReader() { closeFile(); }

void SourceReader::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  openPath_.clear();
}

void SourceReader::openFile(const std::string& path, std::uint64_t size) {
  // A failed open leaves openPath_ empty, so the next call for the same path tries again.
  if (fd_ >= 0 && openPath_ == path) return;
  closeFile();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0) {
    openPath_ = path;
    // Larger read-ahead pays off only for files read in many pieces.
    if (size > kSequentialMin) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
}

void SourceReader::read(const DataItem& item, std::uint64_t offset, std::size_t length, std::uint8_t* out,
                        const FileProblemHandler& onProblem) {
  // The offset is tested first because the unsigned subtraction would wrap. For a 3000-byte item,
  // 2048 bytes from offset 2048 give want = 952 and 1096 bytes of padding.
  const std::size_t want =
      offset >= item.size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(length, item.size - offset));
  // Only the padding past the item's end is cleared: what is read needs no clearing first.
  std::memset(out + want, 0, length - want);
  if (want == 0) return;
  std::size_t done = 0;
  std::string problem;
  static const std::string noPath;
  const std::string& path = item.source.isOnDisk() ? item.source.diskPath : noPath;
  if (item.source.isOnDisk()) {
    openFile(path, item.size);
    if (fd_ < 0) {
      problem = std::strerror(errno);
    } else {
      while (done < want) {
        const ssize_t n = ::pread(fd_, out + done, want - done, static_cast<off_t>(offset + done));
        // Interrupted before any byte arrived: the same range is asked for again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          problem = std::strerror(errno);
          break;
        }
        if (n == 0) {
          problem = "The file became shorter while it was written";
          break;
        }
        done += static_cast<std::size_t>(n);
      }
    }
  } else if (item.source.medium) {
    // Copy from extents of another medium.
    std::uint64_t pos = offset;
    std::uint64_t extentStart = 0;
    std::vector<std::byte> blocks;
    for (const Extent& e : item.source.extents) {
      if (done >= want) break;
      // pos counts bytes of the item, and extentStart is where this extent begins in that count.
      if (pos >= extentStart && pos < extentStart + e.length) {
        const std::uint64_t within = pos - extentStart;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(want - done, e.length - within));
        const std::uint64_t at = e.offset + within;  // from the extent's first block
        const std::uint64_t first = at / kBlockSize;
        // Whole blocks are read, then the wanted bytes cut out: at = 3000 and n = 2000 touch
        // blocks 1 and 2, and the copy starts at byte 952 of the buffer.
        const auto count = static_cast<std::uint32_t>((at + n - 1) / kBlockSize - first + 1);
        blocks.resize(std::size_t(count) * kBlockSize);
        item.source.medium->read(e.lba + first, count, blocks.data());
        std::memcpy(out + done, blocks.data() + at % kBlockSize, n);
        done += n;
        pos += n;
      }
      extentStart += e.length;
    }
    if (done < want) problem = "The image holds less data than the file's size";
  } else {
    std::memset(out, 0, want);  // an entry without a source reads as zeros
  }
  if (!problem.empty()) {
    std::memset(out + done, 0, want - done);
    // The handler already agreed to go on with this file. Extents have no path, so their problems
    // are put to it each time.
    if (!path.empty() && path == reportedPath_) return;
    const FileProblem p{path, problem};
    if (!onProblem || !onProblem(p)) throw MasteringError(ErrorKind::SourceFile, problem, path);
    reportedPath_ = path;
    if (path == openPath_) closeFile();
  }
}

}  // namespace vantiro::mastering
