#include "burn_source.h"

#include <libburn/libburn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vantiro::burndrive {

using namespace burn;  // libburn declares its C interface in this namespace for C++

namespace {

constexpr int kFifoBytes = 8 << 20;

struct SourceData {
  BlockSource* source = nullptr;
  std::shared_ptr<SourceOutcome> outcome;
  std::int64_t position = 0;  // bytes delivered
  std::int64_t total = 0;     // bytes of the track
  std::vector<std::byte> partial;
};

SourceData& dataOf(burn_source* source) { return *static_cast<SourceData*>(source->data); }

// Delivers size bytes (fewer only at the end). Reads whole blocks straight
// into libburn's buffer and goes through a block of its own only where a
// request ends inside one.
int readBytes(burn_source* burnSource, unsigned char* buffer, int size) {
  SourceData& d = dataOf(burnSource);
  std::lock_guard guard(d.outcome->lock);
  if (d.outcome->failed || d.outcome->closed) return -1;
  const std::int64_t blockSize = d.source->blockSize();
  std::int64_t wanted = std::min<std::int64_t>(size, d.total - d.position);
  if (wanted <= 0) return 0;
  auto* out = reinterpret_cast<std::byte*>(buffer);
  std::int64_t done = 0;
  while (done < wanted) {
    const std::int64_t block = (d.position + done) / blockSize;
    const std::int64_t offset = (d.position + done) % blockSize;
    const std::int64_t left = wanted - done;
    if (offset == 0 && left >= blockSize) {
      const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(left / blockSize, 1 << 20));
      if (!d.source->read(block, count, out + done)) {
        d.outcome->failed = true;
        d.outcome->failure = d.source->failure();
        return -1;
      }
      done += count * blockSize;
      continue;
    }
    d.partial.resize(static_cast<size_t>(blockSize));
    if (!d.source->read(block, 1, d.partial.data())) {
      d.outcome->failed = true;
      d.outcome->failure = d.source->failure();
      return -1;
    }
    const std::int64_t take = std::min(left, blockSize - offset);
    std::memcpy(out + done, d.partial.data() + offset, static_cast<size_t>(take));
    done += take;
  }
  d.position += done;
  return static_cast<int>(done);
}

off_t sizeOf(burn_source* source) { return static_cast<off_t>(dataOf(source).total); }

int setSize(burn_source*, off_t) { return 1; }  // the size is fixed: libburn pads or refuses

void freeData(burn_source* source) { delete static_cast<SourceData*>(source->data); }

int cancel(burn_source*) { return 1; }

}  // namespace

burn_source* makeBurnSource(BlockSource& source, std::shared_ptr<SourceOutcome> outcome) {
  auto* inner = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
  if (!inner) return nullptr;
  auto* data = new SourceData;
  data->source = &source;
  data->outcome = std::move(outcome);
  data->total = source.blockCount() * source.blockSize();
  inner->refcount = 1;
  inner->read = nullptr;
  inner->read_sub = nullptr;
  inner->get_size = sizeOf;
  inner->set_size = setSize;
  inner->free_data = freeData;
  inner->next = nullptr;
  inner->data = data;
  inner->version = 1;
  inner->read_xt = readBytes;
  inner->cancel = cancel;
  // The fifo reads ahead on libburn's own thread, in large pieces (flag bit0:
  // the source takes any amount).
  const int chunk = source.blockSize();
  burn_source* fifo = burn_fifo_source_new(inner, chunk, std::max(2, kFifoBytes / chunk), 1);
  burn_source_free(inner);
  return fifo;
}

}  // namespace vantiro::burndrive
