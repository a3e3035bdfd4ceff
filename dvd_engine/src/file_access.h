#pragma once
// The engine's file access over POSIX: open for reading, create for writing,
// read, write, seek, 64-bit length, plus exists, folder listing and deletion.
// Paths are the engine's UTF-16 strings, passed to the system as UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrevane {

enum class CopyResult { kOk, kReadFailed, kWriteFailed, kOutOfMemory };

class CFile {
 public:
  CFile() = default;
  ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  bool OpenRead(const std::u16string& path);
  // Creates or truncates; the file gets the usual mode 0666 less the umask.
  bool Create(const std::u16string& path);
  // Opens an existing file for writing, keeping its bytes.
  bool OpenWrite(const std::u16string& path);
  bool IsOpen() const { return m_fd >= 0; }
  void Close();

  // Reads until count bytes or the end of the file; the bytes read, -1 on error.
  int64_t Read(void* buffer, size_t count);
  // Writes all count bytes; false on any error or short write.
  bool Write(const void* buffer, size_t count);
  // Writes first then second, as one write where the system takes it so.
  bool Write(const void* first, size_t firstCount, const void* second, size_t secondCount);
  // Reads at position without moving the file position; as Read.
  int64_t ReadAt(int64_t position, void* buffer, size_t count);
  // Writes all count bytes at position without moving the file position; as Write.
  bool WriteAt(int64_t position, const void* buffer, size_t count);
  // Seeks from the start of the file; the new position, -1 on error.
  int64_t Seek(int64_t position);
  // Tells the system the file will be read once from start to end (more read-ahead).
  void AdviseSequential();
  // The file's length in bytes, -1 on error.
  int64_t Length() const;

 private:
  friend CopyResult CopyFileBytes(CFile& source, int64_t position, CFile& output, uint64_t count);
  int m_fd = -1;
};

// Appends count bytes of source, from position on, at output's file position.
// The kernel copies them between the page caches where the file systems allow
// it (as a file copy does), else they pass through a small buffer. kReadFailed
// also when the source ends early.
CopyResult CopyFileBytes(CFile& source, int64_t position, CFile& output, uint64_t count);

// The system's memory page size, the unit of the page cache.
int64_t PageBytes();

// A file or folder of that name exists (folders are not told from files).
bool FileExists(const std::u16string& path);
bool IsDirectory(const std::u16string& path);

struct FolderEntry {
  std::u16string name;     // without the folder
  std::string nativeName;  // the bytes the system gave, for names that are not UTF-8
  bool isDirectory = false;
};
// The entries of a folder without "." and ".."; false when it cannot be read.
bool ListFolder(const std::u16string& folder, std::vector<FolderEntry>& entries);

// Removes one file (never a folder); false when it could not be removed.
bool DeleteFile(const std::u16string& path);
bool DeleteNativeFile(const std::string& path);

// folder + "/" + name, without doubling a trailing separator.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

}  // namespace ostrevane
