#pragma once

// One ECMA-119 directory hierarchy (the primary one, or Joliet's): identifiers,
// directory extents and path tables, rendered once the layout has placed them.

#include "data_items.h"
#include "names.h"
#include "vantiro/mastering/compilation.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace vantiro::mastering {

struct IsoTreeOptions {
  names::Style style = names::Style::IsoLevel1;
  bool versionSuffix = true;
  bool useFileDates = true;
  std::time_t writeTime = 0;
};

class IsoTree {
 public:
  IsoTree(const Entry& root, const DataTable& data, const IsoTreeOptions& options);

  std::uint64_t directoryBlocks() const { return directoryBlocks_; }
  std::uint32_t pathTableBytes() const { return pathTableBytes_; }
  std::uint64_t pathTableBlocks() const { return (pathTableBytes_ + 2047) / 2048; }

  // Gives the directories consecutive extents from firstLba on.
  void placeDirectories(std::uint64_t firstLba);
  std::uint64_t rootLba() const;
  std::uint32_t rootBytes() const;

  // Rendered after placeDirectories and after the data items are placed.
  std::vector<std::uint8_t> renderDirectories(const DataTable& data) const;
  std::vector<std::uint8_t> renderPathTable(bool bigEndian) const;
  // The 34-byte record of the root for the volume descriptor.
  void renderRootRecord(std::uint8_t* out) const;

 private:
  struct Node {
    std::string id;  // recorded identifier, version suffix included
    bool folder = false;
    std::time_t date = 0;
    std::size_t dataIndex = 0;
    std::size_t pieces = 1;  // directory records of a file
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    std::uint64_t lba = 0;
    std::uint32_t bytes = 0;  // directory extent size
    std::uint16_t number = 0; // path table number
  };

  void build(Node& node, const Entry& entry, const DataTable& data);
  std::uint32_t measureDirectory(const Node& dir) const;

  IsoTreeOptions options_;
  int unit_;
  Node root_;
  std::vector<Node*> directories_;  // path table order
  std::uint64_t directoryBlocks_ = 0;
  std::uint32_t pathTableBytes_ = 0;
};

// An ISO file section holds at most 4 GiB - 2048 bytes.
inline constexpr std::uint64_t kIsoMaxSection = 0xFFFFF800ULL;

}  // namespace vantiro::mastering
