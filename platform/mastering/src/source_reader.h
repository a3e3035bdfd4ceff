#pragma once

// Reads the bytes of data items for the stream: files on disk (one open at a
// time, since the stream walks them in order) and extents of other media.

#include "data_items.h"
#include "vantiro/mastering/image_stream.h"

#include <cstdint>
#include <string>

namespace vantiro::mastering {

class SourceReader {
 public:
  SourceReader() = default;
  ~SourceReader();
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // Fills length bytes of the item from offset; bytes past the item's end
  // (the last block's padding) are zero.
  void read(const DataItem& item, std::uint64_t offset, std::size_t length, std::uint8_t* out,
            const FileProblemHandler& onProblem);

 private:
  void openFile(const std::string& path, std::uint64_t size);
  void closeFile();

  int fd_ = -1;
  std::string openPath_;
  std::string reportedPath_;  // a file reported short once is not reported again
};

}  // namespace vantiro::mastering
