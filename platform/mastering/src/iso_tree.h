#pragma once

// One ECMA-119 directory hierarchy (the primary one, or Joliet's): identifiers,
// directory extents and path tables, rendered once the layout has placed them.

#include "data_items.h"
#include "record_pool.h"
#include "names.h"
#include "rock_ridge.h"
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
  // Rock Ridge entries in every record (the primary tree only); symbolic
  // links are left out of a tree without them.
  bool rockRidge = false;
};

class IsoTree {
 public:
  IsoTree(const Entry& root, const DataTable& data, const IsoTreeOptions& options);

  std::uint64_t directoryBlocks() const { return directoryBlocks_; }
  std::uint32_t pathTableBytes() const { return pathTableBytes_; }
  std::uint64_t pathTableBlocks() const { return (pathTableBytes_ + 2047) / 2048; }

  // Gives the directories consecutive extents from firstLba on.
  void placeDirectories(std::uint64_t firstLba);
  // Blocks of Rock Ridge continuation areas, placed from firstLba on.
  std::uint64_t continuationBlocks() const { return continuationBlocks_; }
  void placeContinuations(std::uint64_t firstLba);
  std::vector<std::uint8_t> renderContinuations() const;
  std::uint64_t rootLba() const;
  std::uint32_t rootBytes() const;

  // Rendered after placeDirectories and after the data items are placed.
  std::vector<std::uint8_t> renderDirectories(const DataTable& data) const;
  std::vector<std::uint8_t> renderPathTable(bool bigEndian) const;
  // The 34-byte record of the root for the volume descriptor.
  void renderRootRecord(std::uint8_t* out) const;

 private:
  struct Node {
    static void* operator new(std::size_t bytes) { return records::allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { records::release(p, bytes); }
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
    // Rock Ridge only: kept apart so that trees without it stay small.
    struct RockRidge {
      PosixAttributes attributes;
      rockridge::SystemUse su;               // of the node's record in its parent
      rockridge::SystemUse dotSu, dotdotSu;  // of a folder's "." and ".." records
    };
    std::unique_ptr<RockRidge> rr;
  };

  void build(Node& node, const Entry& entry, const DataTable& data);
  std::uint32_t measureDirectory(const Node& dir) const;
  void addSystemUse(Node& node, const Entry& entry);
  enum class Which { Record, Dot, DotDot };
  static const rockridge::SystemUse& systemUse(const Node& node, Which which);
  template <typename F>
  void forEachSystemUse(F&& f);

  IsoTreeOptions options_;
  int unit_;
  Node root_;
  std::vector<Node*> directories_;  // path table order
  std::uint64_t directoryBlocks_ = 0;
  std::uint32_t pathTableBytes_ = 0;
  std::uint64_t continuationBlocks_ = 0;
  std::uint64_t continuationLba_ = 0;
};

// An ISO file section holds at most 4 GiB - 2048 bytes.
inline constexpr std::uint64_t kIsoMaxSection = 0xFFFFF800ULL;

}  // namespace vantiro::mastering
