/*
 * Keeps the tree of folders, files and links that an image is to hold, recording where each file's
 * data lies without reading it. Paths are split at slashes and followed from the root through each
 * folder's name index. A folder owns its children in one list and finds them by name in another,
 * and whatever adds, drops or renames a child must update both. Adding a file replaces a file of
 * the same name, while a clash between a file and a folder throws.
 */
#include "vantiro/mastering/compilation.h"

#include "record_pool.h"
#include "vantiro/mastering/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantiro::mastering {
namespace {

// Bad names and clashes are Settings errors; failures of the disk are thrown as SourceFile errors
// instead.
[[noreturn]] void refuse(const std::string& message, std::string_view path) {
  throw MasteringError(ErrorKind::Settings, message, std::string(path));
}

// "/a/b/" -> {"a", "b"}; empty components are ignored.
std::vector<std::string_view> splitPath(std::string_view path) {
  // The parts are views into path and last only as long as its characters do.
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t j = path.find('/', i);
    const std::size_t end = j == std::string_view::npos ? path.size() : j;
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return parts;
}

struct stat statOrThrow(const std::string& path, bool follow) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
    throw MasteringError(ErrorKind::SourceFile, std::strerror(errno), path);
  }
  return st;
}

// The permissions a file has on the disk, owned by no one in particular on the disc.
PosixAttributes diskAttributes(const struct stat& st) {
  // st_mode is kept whole, so the file type bits go along with the permissions.
  PosixAttributes a;
  a.mode = static_cast<std::uint32_t>(st.st_mode);
  return a;
}

}  // namespace

// Names read from a disk folder or given to rename come here unsplit, so the slash has to be
// tested as well.
bool isValidEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

Entry::Entry(std::string name, bool folder, Entry* parent) : name_(std::move(name)), folder_(folder), parent_(parent) {}

// The sized delete hands the pool the same byte count that allocate was asked for.
void* Entry::operator new(std::size_t bytes) { return records::allocate(bytes); }
void Entry::operator delete(void* p, std::size_t bytes) noexcept { records::release(p, bytes); }

std::string Entry::imagePath() const {
  if (!parent_) return "/";
  std::string above = parent_->imagePath();
  // The root's path already ends in a slash, so "/" and "a" give "/a", while "/a" and "b" need one
  // between them.
  if (above.size() > 1) above += '/';
  return above + name_;
}

Entry* Entry::child(std::string_view name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : it->second;
}

// An emplace does not replace an existing key, so callers make sure the name is free first. The
// pointer is taken before the move empties child.
void Entry::adopt(std::unique_ptr<Entry> child) {
  index_.emplace(std::string_view(child->name_), child.get());
  children_.push_back(std::move(child));
}

void Entry::drop(Entry* child) {
  // The name is read from the child itself, so the index entry must go before the list erases, and
  // thereby frees, the child and all below it.
  index_.erase(std::string_view(child->name_));
  // Searched from the back: the entry dropped is most often the newest.
  const auto it = std::find_if(children_.rbegin(), children_.rend(), [&](auto& c) { return c.get() == child; });
  // A reverse iterator's base is the element after the one it shows, so one step further on gives
  // the position of the child itself.
  children_.erase(std::next(it).base());
}

// The root is the one entry without a parent; imagePath, rename and remove know it by that.
Compilation::Compilation() : root_(std::make_unique<Entry>("", true, nullptr)) {}

// An empty path or "/" gives the root; a path that leads through a file gives null.
Entry* Compilation::find(std::string_view imagePath) const {
  Entry* e = root_.get();
  for (auto part : splitPath(imagePath)) {
    e = e->isFolder() ? e->child(part) : nullptr;
    if (!e) return nullptr;
  }
  return e;
}

// Checks the name but not whether it is taken; callers look that up before they call.
Entry& Compilation::makeChild(Entry& folder, std::string_view name, bool isFolder) {
  if (!isValidEntryName(name)) refuse("Invalid name", name);
  folder.adopt(std::make_unique<Entry>(std::string(name), isFolder, &folder));
  return *folder.children_.back();
}

Entry& Compilation::addFolder(std::string_view imagePath) {
  for (auto part : splitPath(imagePath)) {
    // All names are checked before a folder is made, so a bad one leaves the tree unchanged. A
    // clash does too, since a folder just made has no children to clash with.
    if (!isValidEntryName(part)) refuse("Invalid name", imagePath);
  }
  Entry* e = root_.get();
  for (auto part : splitPath(imagePath)) {
    Entry* next = e->child(part);
    if (next && !next->isFolder()) refuse("A file of that name exists", imagePath);
    if (!next) {
      next = &makeChild(*e, part, true);
      next->modified = std::time(nullptr);
    }
    e = next;
  }
  return *e;
}

Entry& Compilation::addFileFromImage(std::string_view imagePath, std::uint64_t size, std::time_t modified,
                                     std::shared_ptr<BlockReader> medium, std::vector<Extent> extents) {
  auto parts = splitPath(imagePath);
  if (parts.empty() || !isValidEntryName(parts.back())) refuse("Invalid name", imagePath);
  const std::string_view name = parts.back();
  // The folder is what stands before the last slash: "/a/b.txt" goes into "/a", and "b.txt"
  // without a slash goes into the root.
  Entry& folder = addFolder(imagePath.substr(0, imagePath.rfind('/') == std::string_view::npos
                                                    ? 0
                                                    : imagePath.rfind('/')));
  if (Entry* existing = folder.child(name)) {
    if (existing->isFolder()) refuse("A folder of that name exists", imagePath);
    // This frees the old entry, so references to it end here.
    folder.drop(existing);
  }
  Entry& file = makeChild(folder, name, false);
  file.size = size;
  file.modified = modified;
  file.source.medium = std::move(medium);
  file.source.extents = std::move(extents);
  return file;
}

Entry& Compilation::addSymlink(std::string_view imagePath, std::string target) {
  // Checked before the entry is added, so that a refused target does not cost an existing file its
  // place.
  if (target.empty() || target.find('\0') != std::string::npos) refuse("Invalid link target", imagePath);
  Entry& link = addFileFromImage(imagePath, 0, std::time(nullptr), nullptr, {});
  link.linkTarget = std::move(target);
  return link;
}

Entry& Compilation::addFile(std::string_view imagePath, const std::string& diskPath) {
  // Links are followed, so size, date and permissions are those of the file pointed to.
  return addFile(imagePath, diskPath, statOrThrow(diskPath, true));
}

Entry& Compilation::addFile(std::string_view imagePath, const std::string& diskPath, const struct stat& st) {
  // Tested before the tree is touched; size and date then come from st as passed in, without
  // another look at the disk.
  if (!S_ISREG(st.st_mode)) throw MasteringError(ErrorKind::SourceFile, "Not a regular file", diskPath);
  Entry& file = addFileFromImage(imagePath, static_cast<std::uint64_t>(st.st_size), st.st_mtime, nullptr, {});
  file.source.diskPath = diskPath;
  file.posix = diskAttributes(st);
  return file;
}

Entry& Compilation::addTree(const std::string& diskFolder, std::string_view imagePath) {
  const struct stat st = statOrThrow(diskFolder, true);
  if (!S_ISDIR(st.st_mode)) throw MasteringError(ErrorKind::SourceFile, "Not a folder", diskFolder);
  // A folder already at this path is kept and the disk's contents are merged into it, though its
  // date and attributes are replaced.
  Entry& folder = addFolder(imagePath);
  folder.modified = st.st_mtime;
  folder.posix = diskAttributes(st);
  addFolderContents(folder, diskFolder);
  return folder;
}

// Adds what a disk folder holds into folder, walking the disk with one status
// call per entry and placing each child straight into its folder.
void Compilation::addFolderContents(Entry& folder, const std::string& diskFolder) {
  DIR* dir = ::opendir(diskFolder.c_str());
  if (!dir) throw MasteringError(ErrorKind::SourceFile, std::strerror(errno), diskFolder);
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error; only errno tells them apart, so it is
  // cleared before and saved right after the loop.
  errno = 0;
  while (const dirent* d = ::readdir(dir)) {
    if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) names.emplace_back(d->d_name);
  }
  const int readError = errno;
  // Sorting makes the result independent of the disk's own order and spares childrenByName a sort
  // later.
  std::sort(names.begin(), names.end());
  const int fd = ::dirfd(dir);
  // The read error is thrown inside the try as well, so each way out closes the directory.
  // Children placed before a failure stay in the tree.
  try {
    if (readError) throw MasteringError(ErrorKind::SourceFile, std::strerror(readError), diskFolder);
    for (const auto& name : names) {
      std::string path;
      path.reserve(diskFolder.size() + 1 + name.size());
      path.append(diskFolder).append(1, '/').append(name);
      struct stat s {};
      // The first look does not follow links, so that a link can be told from what it points to; a
      // followed link then refills s with its target's status.
      if (::fstatat(fd, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
        throw MasteringError(ErrorKind::SourceFile, std::strerror(errno), path);
      }
      // A link counts as the regular file it points to; links to anything else are skipped.
      if (S_ISLNK(s.st_mode) && (::fstatat(fd, name.c_str(), &s, 0) != 0 || !S_ISREG(s.st_mode))) continue;
      // Links to folders never get this far, so a circle of links cannot make the recursion
      // endless. Sockets, pipes and devices match neither branch and are left out.
      if (S_ISDIR(s.st_mode)) {
        Entry* sub = folder.child(name);
        if (sub && !sub->isFolder()) refuse("A file of that name exists", path);
        if (!sub) sub = &makeChild(folder, name, true);
        sub->modified = s.st_mtime;
        sub->posix = diskAttributes(s);
        // This folder's directory stays open during the call, so a deep tree holds one open
        // descriptor for each level.
        addFolderContents(*sub, path);
      } else if (S_ISREG(s.st_mode)) {
        if (!isValidEntryName(name)) refuse("Invalid name", path);
        if (Entry* existing = folder.child(name)) {
          if (existing->isFolder()) refuse("A folder of that name exists", path);
          folder.drop(existing);
        }
        Entry& file = makeChild(folder, name, false);
        file.size = static_cast<std::uint64_t>(s.st_size);
        file.modified = s.st_mtime;
        file.posix = diskAttributes(s);
        // path is given away last, since the messages above still need it.
        file.source.diskPath = std::move(path);
      }
    }
  } catch (...) {
    ::closedir(dir);
    throw;
  }
  ::closedir(dir);
}

void Compilation::rename(std::string_view imagePath, std::string_view newName) {
  Entry* e = find(imagePath);
  if (!e || !e->parent_) refuse("No such entry", imagePath);
  if (!isValidEntryName(newName)) refuse("Invalid name", newName);
  // Finding the entry itself is no clash, so renaming to the same name passes.
  if (Entry* other = e->parent_->child(newName); other && other != e) refuse("The name exists", newName);
  Entry* parent = e->parent_;
  // The old key can only be found while name_ still holds the old name. The entry keeps its place
  // among the children, so they may no longer be in name order.
  parent->index_.erase(std::string_view(e->name_));
  e->name_ = std::string(newName);
  parent->index_.emplace(std::string_view(e->name_), e);
}

void Compilation::remove(std::string_view imagePath) {
  Entry* e = find(imagePath);
  if (!e || !e->parent_) refuse("No such entry", imagePath);
  // Removing a folder frees everything below it too.
  e->parent_->drop(e);
}

void Compilation::clear() {
  // The root itself stays, with its date and attributes.
  root_->index_.clear();
  root_->children_.clear();
}

namespace {
// Visits each folder before its contents and leaves out the entry it starts from, so folderCount
// does not count the root.
template <typename F>
void walk(const Entry& e, F&& f) {
  for (const auto& c : e.children()) {
    f(*c);
    if (c->isFolder()) walk(*c, f);
  }
}
}  // namespace

std::size_t Compilation::fileCount() const {
  std::size_t n = 0;
  // Symbolic links are not folders, so they count as files.
  walk(*root_, [&](const Entry& e) { n += e.isFolder() ? 0 : 1; });
  return n;
}

std::size_t Compilation::folderCount() const {
  std::size_t n = 0;
  walk(*root_, [&](const Entry& e) { n += e.isFolder() ? 1 : 0; });
  return n;
}

std::uint64_t Compilation::largestFileSize() const {
  std::uint64_t n = 0;
  walk(*root_, [&](const Entry& e) { n = std::max(n, e.isFolder() ? 0 : e.size); });
  return n;
}

}  // namespace vantiro::mastering
