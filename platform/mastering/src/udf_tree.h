#pragma once

// The UDF directory hierarchy: a file entry for every folder and file, and the
// file identifier descriptors of every folder, pointing at the shared data.

#include "data_items.h"
#include "record_pool.h"
#include "vantiro/mastering/compilation.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace vantiro::mastering {

class UdfTree {
 public:
  UdfTree(const Entry& root, const DataTable& data, bool useFileDates, std::time_t writeTime);

  std::uint64_t entryBlocks() const { return nodes_.size(); }
  std::uint64_t directoryBlocks() const { return directoryBlocks_; }
  std::uint32_t files() const { return files_; }
  std::uint32_t folders() const { return folders_; }  // the root included
  std::uint64_t nextUniqueId() const { return nextUniqueId_; }

  // Entries and folder contents get consecutive blocks; lbas are absolute,
  // partitionStart turns them into the partition's block numbers.
  void place(std::uint64_t partitionStart, std::uint64_t firstEntryLba, std::uint64_t firstDirectoryLba);
  std::uint32_t rootEntryLbn() const;

  std::vector<std::uint8_t> renderEntries(const DataTable& data) const;
  std::vector<std::uint8_t> renderDirectories() const;

 private:
  struct Node {
    static void* operator new(std::size_t bytes) { return records::allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { records::release(p, bytes); }
    std::string id;  // compressed unicode
    bool folder = false;
    std::time_t date = 0;
    std::size_t dataIndex = 0;
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::uint64_t uniqueId = 0;
    std::uint64_t entryLba = 0;
    std::uint64_t directoryLba = 0;
    std::uint32_t directoryBytes = 0;
    std::uint16_t subfolders = 0;
  };

  Node& build(const Entry& entry, Node* parent, const DataTable& data, bool useFileDates, std::time_t writeTime);
  static std::uint32_t fidLength(std::size_t idLength) { return static_cast<std::uint32_t>((38 + idLength + 3) / 4 * 4); }

  std::vector<std::unique_ptr<Node>> nodes_;  // nodes_[0] is the root; entry order
  std::uint64_t partitionStart_ = 0;
  std::uint64_t directoryBlocks_ = 0;
  std::uint32_t files_ = 0;
  std::uint32_t folders_ = 0;
  std::uint64_t nextUniqueId_ = 16;  // 1 to 15 are reserved; the root has 0
};

}  // namespace vantiro::mastering
