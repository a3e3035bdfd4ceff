#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace vantiro::burndrive {

// What a write reads its data from: a fixed number of equal blocks, read in
// order (any block size; 2048 for data, 2352 for CD audio). Called on
// libburn's threads, never on two at once.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  virtual int blockSize() const { return 2048; }
  virtual std::int64_t blockCount() const = 0;
  // Fills count blocks starting at block index. False stops the write as
  // failed; failure() then says what went wrong.
  virtual bool read(std::int64_t index, std::int32_t count, std::byte* out) = 0;

  struct Failure {
    QString path;     // the file that could not be read, if any
    QString message;
  };
  virtual Failure failure() const { return {}; }
};

}  // namespace vantiro::burndrive
