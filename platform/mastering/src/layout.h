#pragma once

// Places everything of one session on the medium and produces its blocks:
// system area, volume descriptors, boot catalogue, path tables, directories
// of each tree, then the file data that all trees share.

#include "data_items.h"
#include "source_reader.h"
#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/image_settings.h"
#include "vantiro/mastering/image_stream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vantiro::mastering {

class Layout {
 public:
  Layout(const Compilation& compilation, const ImageSettings& settings);

  std::uint64_t startLba() const { return start_; }
  std::uint64_t blockCount() const { return end_ - start_; }
  std::uint32_t descriptorBlocks() const { return descriptorBlocks_; }
  void read(std::uint64_t index, std::uint32_t count, std::byte* out);
  // Writes the session into a new, empty file from its start: metadata as
  // it is, file data copied from file to file, runs of zeros left as holes.
  void writeNewFile(int fd, const std::string& path, const WriteProgress& progress);

  FileProblemHandler onProblem;

 private:
  // A run of blocks with fixed contents (metadata) or the bytes of a data item.
  struct Segment {
    std::uint64_t first = 0;
    std::uint64_t blocks = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t item = 0;
  };

  struct Trees;
  struct Addresses;

  std::uint64_t allocate(std::uint64_t blocks);
  void addBytes(std::uint64_t lba, std::vector<std::uint8_t> bytes);
  void collect(const Entry& folder, const ImageSettings& settings);
  void placeMetadata(Trees& trees, Addresses& at, const ImageSettings& settings);
  std::vector<Segment> placeData(const Compilation& compilation, const ImageSettings& settings,
                                 std::optional<std::size_t> bootItem);
  void renderDescriptors(const Trees& trees, const Addresses& at, const ImageSettings& settings);
  void renderUdf(const Trees& trees, const Addresses& at, const ImageSettings& settings);

  std::uint64_t start_ = 0;
  std::uint64_t cursor_ = 0;
  std::uint64_t end_ = 0;
  std::uint32_t descriptorBlocks_ = 0;
  std::optional<std::uint64_t> anchor_;
  bool carriesRockRidge_ = false;  // an entry was read with Rock Ridge attributes
  DataTable data_;
  void copyDiskFile(const DataItem& item, int fd, std::uint64_t at, std::vector<std::byte>& buffer,
                    const std::function<void(std::uint64_t)>& advance);
  std::vector<Segment> segments_;  // sorted by first block
  SourceReader reader_;
};

}  // namespace vantiro::mastering
