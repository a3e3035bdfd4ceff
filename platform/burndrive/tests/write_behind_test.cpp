// Handing a file drive's written data on to the disk during the write.
#include "write_behind.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace vantiro::burndrive {
namespace {

// The kernel's page cache state of a file range (cachestat, Linux 6.5);
// the C library's headers here do not declare it yet.
struct CacheRange {
  std::uint64_t offset;
  std::uint64_t length;
};
struct CacheState {
  std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
};
constexpr long kCacheStat = 451;
constexpr long kTmpfsMagic = 0x01021994;

// Dirty pages of [offset, offset + length); -1 when the kernel cannot tell.
long dirtyPages(int fd, std::int64_t offset, std::int64_t length) {
  CacheRange range{std::uint64_t(offset), std::uint64_t(length)};
  CacheState state{};
  if (::syscall(kCacheStat, fd, &range, &state, 0) != 0) return -1;
  return long(state.dirty);
}

TEST(WriteBehind, WrittenDataLeavesThePageCacheForTheDiskBeforeAnySync) {
  QTemporaryDir dir;
  const QString path = dir.filePath("disc.iso");
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  struct statfs fs {};
  ASSERT_EQ(::fstatfs(fd, &fs), 0);
  if (fs.f_type == kTmpfsMagic) GTEST_SKIP() << "a file in memory has no disk to go to";
  constexpr std::int64_t kBytes = 64 << 20;
  const std::vector<char> chunk(1 << 20, 'w');
  for (std::int64_t at = 0; at < kBytes; at += std::int64_t(chunk.size())) {
    ASSERT_EQ(::write(fd, chunk.data(), chunk.size()), ssize_t(chunk.size()));
  }
  constexpr std::int64_t kSent = 48 << 20;  // well behind the end
  const long dirtyBefore = dirtyPages(fd, 0, kSent);
  if (dirtyBefore < 0) GTEST_SKIP() << "this kernel does not report the page cache state of a file";
  ASSERT_GT(dirtyBefore, 0) << "the kernel wrote the file out by itself: nothing left to see";

  {
    WriteBehind behind(path);
    behind.written(kBytes);
    // The request is made on the helper's thread; the disk takes its time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (dirtyPages(fd, 0, kSent) > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  EXPECT_EQ(dirtyPages(fd, 0, kSent), 0);
  ::close(fd);
  // The data is as it was written.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.size(), kBytes);
  EXPECT_EQ(file.read(1 << 20), QByteArray(1 << 20, 'w'));
}

TEST(WriteBehind, AFileThatNeverAppearsIsLeftAloneAndStoppingDoesNotWait) {
  QTemporaryDir dir;
  const QString path = dir.filePath("never.iso");
  const auto start = std::chrono::steady_clock::now();
  {
    WriteBehind behind(path);
    for (std::int64_t end = 0; end <= (256 << 20); end += 16 << 20) behind.written(end);
    behind.written(1 << 20);  // an older report changes nothing
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace vantiro::burndrive
