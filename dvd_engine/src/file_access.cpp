#include "file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "utf16.h"

namespace ostrevane {

CFile::~CFile() { Close(); }

bool CFile::OpenRead(const std::u16string& path) {
  Close();
  m_fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  return m_fd >= 0;
}

bool CFile::Create(const std::u16string& path) {
  Close();
  m_fd = ::open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return m_fd >= 0;
}

bool CFile::OpenWrite(const std::u16string& path) {
  Close();
  m_fd = ::open(ToUtf8(path).c_str(), O_WRONLY | O_CLOEXEC);
  return m_fd >= 0;
}

void CFile::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

namespace {

// Moves count bytes through step(offset, length), which reads or writes at
// most length bytes at offset and answers like read/write. Interrupted calls
// are retried; answers the bytes moved, or -1 on an error.
template <typename Step>
int64_t TransferAll(size_t count, Step step) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = step(done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return -1;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

}  // namespace

int64_t CFile::Read(void* buffer, size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  return TransferAll(count, [&](size_t done, size_t length) { return ::read(m_fd, out + done, length); });
}

bool CFile::Write(const void* buffer, size_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  // A write that moves nothing cannot go on, so a short total is a failure.
  return TransferAll(count, [&](size_t done, size_t length) { return ::write(m_fd, in + done, length); }) ==
         static_cast<int64_t>(count);
}

bool CFile::Write(const void* first, size_t firstCount, const void* second, size_t secondCount) {
  // One system call for both while it takes everything; what a short write
  // leaves goes on as plain writes.
  iovec parts[2] = {{const_cast<void*>(first), firstCount}, {const_cast<void*>(second), secondCount}};
  ssize_t n = -1;
  do {
    n = ::writev(m_fd, parts, 2);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    return false;
  }
  const auto done = static_cast<size_t>(n);
  if (done < firstCount) {
    return Write(static_cast<const unsigned char*>(first) + done, firstCount - done) && Write(second, secondCount);
  }
  return Write(static_cast<const unsigned char*>(second) + (done - firstCount), secondCount - (done - firstCount));
}

int64_t CFile::ReadAt(int64_t position, void* buffer, size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  return TransferAll(count, [&](size_t done, size_t length) {
    return ::pread(m_fd, out + done, length, static_cast<off_t>(position) + static_cast<off_t>(done));
  });
}

bool CFile::WriteAt(int64_t position, const void* buffer, size_t count) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  return TransferAll(count, [&](size_t done, size_t length) {
           return ::pwrite(m_fd, in + done, length, static_cast<off_t>(position) + static_cast<off_t>(done));
         }) == static_cast<int64_t>(count);
}

void CFile::AdviseSequential() { ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

CopyResult CopyFileBytes(CFile& source, int64_t position, CFile& output, uint64_t count) {
  auto at = static_cast<off_t>(position);
  uint64_t left = count;
  const off_t outAt = ::lseek(output.m_fd, 0, SEEK_CUR);
  // In the kernel, whatever the alignment: a part that starts at an odd
  // source sector puts every source page across two output pages, and the
  // kernel still copies that with less work than a read and a write through
  // a buffer (about half the system time on a 4 GB title). Any failure there
  // (other file systems, a kernel without it, a real error) hands the rest
  // to the buffered copy, which tells a read failure from a write failure.
  while (left > 0) {
    const ssize_t n = ::copy_file_range(source.m_fd, &at, output.m_fd, nullptr, static_cast<size_t>(left), 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    left -= static_cast<uint64_t>(n);
  }
  // Small enough to stay in the processor's cache between the read and the
  // write; the writes fill whole output blocks.
  constexpr size_t kBufferBytes = 65536;
  std::vector<unsigned char> buffer;
  if (left > 0) {
    try {
      buffer.resize(kBufferBytes);
    } catch (const std::bad_alloc&) {
      return CopyResult::kOutOfMemory;
    }
  }
  off_t written = outAt >= 0 ? outAt + (at - static_cast<off_t>(position)) : 0;
  while (left > 0) {
    const auto toBoundary = static_cast<uint64_t>(kBufferBytes - static_cast<size_t>(written % kBufferBytes));
    const size_t chunk = static_cast<size_t>(left < toBoundary ? left : toBoundary);
    if (source.ReadAt(at, buffer.data(), chunk) != static_cast<int64_t>(chunk)) {
      return CopyResult::kReadFailed;
    }
    if (!output.Write(buffer.data(), chunk)) {
      return CopyResult::kWriteFailed;
    }
    at += static_cast<off_t>(chunk);
    written += static_cast<off_t>(chunk);
    left -= chunk;
  }
  return CopyResult::kOk;
}

int64_t PageBytes() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? page : 4096;
}

int64_t CFile::Seek(int64_t position) {
  const off_t at = ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET);
  return at < 0 ? -1 : static_cast<int64_t>(at);
}

int64_t CFile::Length() const {
  struct stat st {};
  if (::fstat(m_fd, &st) != 0) {
    return -1;
  }
  return static_cast<int64_t>(st.st_size);
}

bool FileExists(const std::u16string& path) {
  if (path.empty()) {
    return false;
  }
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0;
}

bool IsDirectory(const std::u16string& path) {
  if (path.empty()) {
    return false;
  }
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListFolder(const std::u16string& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  const std::string base = ToUtf8(folder);
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) {
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    FolderEntry item;
    item.name = FromUtf8(entry->d_name);
    item.nativeName = entry->d_name;
    // Symbolic links count as what they point to, as the folder's own listing would show.
    struct stat st {};
    const std::string full = base + (base.empty() || base.back() != '/' ? "/" : "") + entry->d_name;
    item.isDirectory = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back(std::move(item));
  }
  ::closedir(dir);
  return true;
}

bool DeleteFile(const std::u16string& path) { return DeleteNativeFile(ToUtf8(path)); }

bool DeleteNativeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  if (folder.empty() || folder.back() == u'/') {
    return folder + name;
  }
  return folder + u'/' + name;
}

}  // namespace ostrevane
