// libFuzzer entry point for the image reader: any bytes as an image must give
// a session or a MasteringError, never a crash, a hang or a runaway allocation.
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"
#include "udf_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using namespace vantiro::mastering;

void readFiles(const Entry& folder, int& budget) {
  for (const auto& c : folder.children()) {
    if (--budget < 0) return;
    if (c->isFolder()) {
      readFiles(*c, budget);
    } else if (c->size > 0) {
      std::byte head[4096];
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(c->size, sizeof head));
      readEntryData(*c, 0, n, head);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t blocks = (size + kBlockSize - 1) / kBlockSize;
  auto medium = makeBlockReader(
      [data, size](std::uint64_t lba, std::uint32_t count, std::byte* out) {
        const std::uint64_t from = lba * kBlockSize, want = std::uint64_t(count) * kBlockSize;
        const std::uint64_t have = from < size ? std::min<std::uint64_t>(want, size - from) : 0;
        std::memcpy(out, data + from, have);
        std::memset(out + have, 0, want - have);
        return true;
      },
      blocks);
  try {
    const ReadSession s = readSession(medium);
    int budget = 64;
    readFiles(s.tree.root(), budget);
    if (s.boot) readBootImage(*medium, *s.boot);
  } catch (const MasteringError&) {
  }
  // The UDF side of bridge images too, which readSession skips when Joliet is there.
  try {
    ReadSession udf;
    readUdf(medium, 0, udf);
    int budget = 64;
    readFiles(udf.tree.root(), budget);
  } catch (const MasteringError&) {
  }
  return 0;
}
