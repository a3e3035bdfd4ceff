#pragma once

#include "vantiro/mastering/block_reader.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stat;

namespace vantiro::mastering {

// A run of bytes on a medium: its first block, its length in bytes and where
// in that block it starts (not 0 only for data kept inside a descriptor).
struct Extent {
  std::uint64_t lba = 0;
  std::uint64_t length = 0;
  std::uint32_t offset = 0;
};

// Where a file's bytes come from: a file on disk, or extents of an existing
// image or of an earlier session of the medium being appended to.
struct DataSource {
  std::string diskPath;
  std::shared_ptr<BlockReader> medium;
  std::vector<Extent> extents;

  bool isOnDisk() const { return !diskPath.empty(); }
};

// POSIX attributes of an entry as a Rock Ridge session records them.
struct PosixAttributes {
  std::uint32_t mode = 0;  // file type and permission bits, as st_mode holds them
  std::uint32_t links = 1;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
};

// One folder or file of a compilation. Names are UTF-8 as the user sees them;
// the writer maps them for each file system.
class Entry {
 public:
  Entry(std::string name, bool folder, Entry* parent);

  // Entries come from a pool of large pages: a tree of many thousands of them
  // takes few page faults to make.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;

  const std::string& name() const { return name_; }
  bool isFolder() const { return folder_; }
  Entry* parent() const { return parent_; }
  // Path inside the image, "/" for the root, "/a/b" below it.
  std::string imagePath() const;

  std::uint64_t size = 0;
  std::time_t modified = 0;
  DataSource source;

  // Read from an earlier session: the writer keeps its name as readers saw it
  // and numbers new siblings that clash with it instead.
  bool fromEarlierSession = false;
  // Attributes a Rock Ridge session recorded, or the permissions of the file
  // on disk; written in a session that carries Rock Ridge (read-only
  // defaults when not set).
  std::optional<PosixAttributes> posix;
  // A symbolic link (from a Rock Ridge session, or addSymlink): its target.
  std::string linkTarget;
  bool isSymlink() const { return !folder_ && !linkTarget.empty(); }

  const std::vector<std::unique_ptr<Entry>>& children() const { return children_; }
  // The child of that exact name, found through the folder's index.
  Entry* child(std::string_view name) const;

 private:
  friend class Compilation;
  void adopt(std::unique_ptr<Entry> child);
  void drop(Entry* child);

  std::string name_;
  bool folder_;
  Entry* parent_;
  std::vector<std::unique_ptr<Entry>> children_;
  // Children by name (the views point into the children's own names), so that
  // folders of any size are edited and searched in constant time per entry.
  std::unordered_map<std::string_view, Entry*> index_;
};

// The folders and files that go on a disc, edited by image path ("/a/b";
// the root is "/"). Every edit that cannot be done throws MasteringError of
// kind Settings and leaves the compilation unchanged.
class Compilation {
 public:
  Compilation();
  Compilation(Compilation&&) noexcept = default;
  Compilation& operator=(Compilation&&) noexcept = default;

  Entry& root() { return *root_; }
  const Entry& root() const { return *root_; }

  // nullptr when there is no entry at that path.
  Entry* find(std::string_view imagePath) const;

  // Folders on the way are created. An existing file at the path is replaced.
  Entry& addFile(std::string_view imagePath, const std::string& diskPath);
  // The same, with the file's status (links followed) already looked up.
  Entry& addFile(std::string_view imagePath, const std::string& diskPath, const struct stat& status);
  Entry& addFileFromImage(std::string_view imagePath, std::uint64_t size, std::time_t modified,
                          std::shared_ptr<BlockReader> medium, std::vector<Extent> extents);
  // A symbolic link to target (not empty), recorded only where the image
  // carries Rock Ridge. An existing file or link at the path is replaced.
  Entry& addSymlink(std::string_view imagePath, std::string target);
  // Returns the folder at the path, creating it (and folders on the way).
  Entry& addFolder(std::string_view imagePath);
  // Adds a folder of the disk with everything below it, as the folder at
  // imagePath. Symbolic links to folders are not followed; entries that are
  // neither folders nor regular files are skipped.
  Entry& addTree(const std::string& diskFolder, std::string_view imagePath);

  void rename(std::string_view imagePath, std::string_view newName);
  void remove(std::string_view imagePath);
  void clear();

  std::size_t fileCount() const;
  std::size_t folderCount() const;  // without the root
  std::uint64_t largestFileSize() const;

 private:
  Entry& makeChild(Entry& folder, std::string_view name, bool isFolder);
  void addFolderContents(Entry& folder, const std::string& diskFolder);
  std::unique_ptr<Entry> root_;
};

// A valid entry name: not empty, not "." or "..", without "/" or NUL.
bool isValidEntryName(std::string_view name);

}  // namespace vantiro::mastering
