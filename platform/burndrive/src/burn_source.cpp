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

struct SourceData {
  BlockSource* source = nullptr;
  std::shared_ptr<SourceOutcome> outcome;
  std::int64_t position = 0;  // bytes delivered
  std::int64_t total = 0;     // bytes of the track
  std::vector<std::byte> ahead;
  std::int64_t aheadStart = 0;  // byte position of ahead[0]
  std::int64_t aheadBytes = 0;
};

SourceData& dataOf(burn_source* source) { return *static_cast<SourceData*>(source->data); }

bool fill(SourceData& d) {
  const std::int64_t blockSize = d.source->blockSize();
  const std::int64_t block = d.position / blockSize;
  const std::int64_t blocks =
      std::min<std::int64_t>(kReadAheadBytes / blockSize, d.source->blockCount() - block);
  if (blocks <= 0) return false;
  d.ahead.resize(static_cast<size_t>(kReadAheadBytes / blockSize * blockSize));
  if (!d.source->read(block, static_cast<std::int32_t>(blocks), d.ahead.data())) {
    d.outcome->failed = true;
    d.outcome->failure = d.source->failure();
    return false;
  }
  d.aheadStart = block * blockSize;
  d.aheadBytes = blocks * blockSize;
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
    if (d.position < d.aheadStart || d.position >= d.aheadStart + d.aheadBytes) {
      if (!fill(d)) return -1;
    }
    const std::int64_t offset = d.position - d.aheadStart;
    const std::int64_t take = std::min(wanted - done, d.aheadBytes - offset);
    std::memcpy(buffer + done, d.ahead.data() + offset, static_cast<size_t>(take));
    done += take;
    d.position += take;
  }
  return static_cast<int>(done);
}

off_t sizeOf(burn_source* source) { return static_cast<off_t>(dataOf(source).total); }

int setSize(burn_source*, off_t) { return 1; }  // the size is fixed: libburn pads or refuses

void freeData(burn_source* source) { delete static_cast<SourceData*>(source->data); }

int cancel(burn_source*) { return 1; }

}  // namespace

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
