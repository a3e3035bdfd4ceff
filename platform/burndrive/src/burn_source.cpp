#include "burn_source.h"

#include <libburn/libburn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vantiro::burndrive {

using namespace burn;  // libburn declares its C interface in this namespace for C++

namespace {

// Blocks read from the source at a time. libburn asks for one sector per
// call; reading ahead in large pieces keeps the source's own reads few.
constexpr std::int64_t kReadAheadBytes = 2 << 20;
// How far ahead of the sector libburn takes the piece is fetched into the
// cache. The piece was read on another core and is cold here; libburn
// copies a sector per call and writes between its calls, which leaves the
// processor's own prefetching little to go on. A few of libburn's buffers
// ahead, the lines arrive while it writes.
constexpr std::int64_t kPrefetchDistance = 64 << 10;
constexpr std::int64_t kCacheLine = 64;

// One piece of the source: where it starts, how much of it was read.
struct Piece {
  std::vector<std::byte> data;
  std::int64_t start = 0;  // byte position of data[0]
  std::int64_t bytes = 0;
  bool read = false;       // false: the source refused it
};

struct SourceData {
  BlockSource* source = nullptr;
  std::shared_ptr<SourceOutcome> outcome;
  std::int64_t position = 0;  // bytes delivered
  std::int64_t total = 0;     // bytes of the track
  Piece current;              // what libburn is taking
  Piece next;                 // read ahead by the outcome's reader
};

SourceData& dataOf(burn_source* source) { return *static_cast<SourceData*>(source->data); }

// Reads the piece starting at byte position `start` (a block boundary).
void readPiece(BlockSource& source, std::int64_t start, Piece& piece) {
  const std::int64_t blockSize = source.blockSize();
  const std::int64_t block = start / blockSize;
  const std::int64_t blocks = std::min<std::int64_t>(kReadAheadBytes / blockSize, source.blockCount() - block);
  piece.data.resize(static_cast<size_t>(kReadAheadBytes / blockSize * blockSize));
  piece.start = start;
  piece.bytes = blocks * blockSize;
  piece.read = source.read(block, static_cast<std::int32_t>(blocks), piece.data.data());
}

// Makes the piece holding d.position current: the one read ahead when it is
// that one and was read, else read now (a failed read ahead is read again,
// so a failure is the source's answer in turn). Then starts reading the one
// after it. Called with the outcome's lock held, the source still open.
bool fill(SourceData& d) {
  const std::int64_t blockSize = d.source->blockSize();
  const std::int64_t start = d.position / blockSize * blockSize;
  if (start >= d.total) return false;
  d.outcome->reader.join();
  if (d.next.start == start && d.next.read) {
    std::swap(d.current, d.next);
  } else {
    readPiece(*d.source, start, d.current);
    if (!d.current.read) {
      d.outcome->failed = true;
      d.outcome->failure = d.source->failure();
      return false;
    }
  }
  const std::int64_t following = d.current.start + d.current.bytes;
  if (following < d.total) {
    d.outcome->reader.start([&d, following] { readPiece(*d.source, following, d.next); });
  }
  return true;
}

// Delivers size bytes (fewer only at the end of the track).
int readBytes(burn_source* burnSource, unsigned char* buffer, int size) {
  SourceData& d = dataOf(burnSource);
  std::lock_guard guard(d.outcome->lock);
  if (d.outcome->failed || d.outcome->closed) return -1;
  const std::int64_t wanted = std::min<std::int64_t>(size, d.total - d.position);
  std::int64_t done = 0;
  while (done < wanted) {
    if (d.position < d.current.start || d.position >= d.current.start + d.current.bytes) {
      if (!fill(d)) return -1;
    }
    const std::int64_t offset = d.position - d.current.start;
    const std::int64_t take = std::min(wanted - done, d.current.bytes - offset);
    std::memcpy(buffer + done, d.current.data.data() + offset, static_cast<size_t>(take));
    if (offset + kPrefetchDistance + take <= d.current.bytes) {
      const std::byte* ahead = d.current.data.data() + offset + kPrefetchDistance;
      for (std::int64_t line = 0; line < take; line += kCacheLine) __builtin_prefetch(ahead + line);
    }
    done += take;
    d.position += take;
  }
  return static_cast<int>(done);
}

off_t sizeOf(burn_source* source) { return static_cast<off_t>(dataOf(source).total); }

// The size is fixed: a source that ends before it fails the write (libburn
// reports the premature end and writes nothing in place of the rest).
int setSize(burn_source*, off_t) { return 1; }

void freeData(burn_source* source) { delete static_cast<SourceData*>(source->data); }

int cancel(burn_source*) { return 1; }

}  // namespace

void SourceOutcome::close() {
  {
    std::lock_guard guard(lock);
    closed = true;
  }
  reader.join();
}

burn_source* makeBurnSource(BlockSource& source, std::shared_ptr<SourceOutcome> outcome) {
  // libburn frees what it allocated with free(): the struct comes from calloc.
  auto* made = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
  if (!made) return nullptr;
  auto* data = new SourceData;
  data->source = &source;
  data->outcome = std::move(outcome);
  data->total = source.blockCount() * source.blockSize();
  made->refcount = 1;
  made->read = nullptr;
  made->read_sub = nullptr;
  made->get_size = sizeOf;
  made->set_size = setSize;
  made->free_data = freeData;
  made->next = nullptr;
  made->data = data;
  made->version = 1;
  made->read_xt = readBytes;
  made->cancel = cancel;
  return made;
}

}  // namespace vantiro::burndrive
