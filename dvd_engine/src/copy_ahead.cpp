#include "copy_ahead.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "file_access.h"
#include "ostrevane/error_codes.h"
#include "program_stream.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

// The analysis wakes the writer after this much more input is placed.
constexpr int64_t kNotifyStep = 1048576;
constexpr auto kBlock = static_cast<int64_t>(CCopyAhead::kBlockBytes);

}  // namespace

CCopyAhead::CCopyAhead(std::u16string sourceName, std::u16string outputDir, int32_t titleIndex)
    : m_sourceName(std::move(sourceName)), m_outputDir(std::move(outputDir)), m_titleIndex(titleIndex) {}

CCopyAhead::~CCopyAhead() {
  bool keep = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    keep = m_finished;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) {
    m_thread.join();
  }
  if (!keep) {
    for (const std::u16string& file : m_created) {
      DeleteFile(file);
    }
  }
}

void CCopyAhead::FreeMemory::operator()(uint8_t* memory) const { std::free(memory); }

bool CCopyAhead::Reserve() {
  // In huge pages where the system has them: fresh memory taken a 4 KB page
  // at a time costs about 12 ms for these few megabytes on a virtual machine,
  // a tenth of a 100 MB title's whole build.
  constexpr size_t kHugePage = 2097152;
  constexpr size_t kRingBytes = kBlockBytes * kRingBlocks;
  constexpr size_t kBytes = (kRingBytes + kPackSize * kQueuedPacks + kHugePage - 1) / kHugePage * kHugePage;
  m_memory.reset(static_cast<uint8_t*>(std::aligned_alloc(kHugePage, kBytes)));
  if (!m_memory) {
    return false;
  }
  ::madvise(m_memory.get(), kBytes, MADV_HUGEPAGE);  // a hint; without it, plain pages
  m_ring = m_memory.get();
  m_queue = m_ring + kRingBytes;
  try {
    m_cuts.reserve(kMaxParts);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

uint8_t* CCopyAhead::NextBlock() {
  const auto index = static_cast<size_t>(m_readBlocks % static_cast<int64_t>(kRingBlocks));
  std::unique_lock<std::mutex> lock(m_mutex);
  // The block in this slot is free once written out. A writer that waits
  // for more placed bytes than there are cannot write it: the analysis takes
  // it back (the writer then copies those bytes from the stream) rather than
  // wait for a writer that waits for it. One that could go on is woken.
  for (;;) {
    const Slot& slot = m_slots[index];
    if (!m_begun || slot.start < 0 || slot.start + static_cast<int64_t>(slot.bytes) <= m_copied || m_ended ||
        (m_waitingForPlaces && m_placed == m_placedWhenWaiting)) {
      break;
    }
    if (m_writerIdle) {
      m_changed.notify_all();
    }
    m_changed.wait(lock);
  }
  m_slots[index] = Slot{};
  return m_ring + index * kBlockBytes;
}

void CCopyAhead::Filled(size_t bytes) {
  const auto index = static_cast<size_t>(m_readBlocks % static_cast<int64_t>(kRingBlocks));
  std::lock_guard<std::mutex> lock(m_mutex);
  m_slots[index] = Slot{m_readBlocks * kBlock, bytes};
  ++m_readBlocks;
}

bool CCopyAhead::Begin(int64_t start) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_start = start;
  m_placed = start;
  m_notified = start;
  m_copied = start;
  try {
    m_thread = std::thread(&CCopyAhead::Run, this);
  } catch (const std::system_error&) {
    return false;
  }
  m_begun = true;
  return true;
}

void CCopyAhead::CutAt(int64_t partStart) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cuts.push_back(partStart);
  }
  m_changed.notify_all();
}

void CCopyAhead::PlacedUpTo(int64_t end) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_placed = end;
    if (end - m_notified >= kNotifyStep) {
      m_notified = end;
      wake = true;
    }
  }
  if (wake) {
    m_changed.notify_all();
  }
}

void CCopyAhead::Finish() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
  }
  m_changed.notify_all();
}

bool CCopyAhead::QueueNavPack(int64_t at, const uint8_t* pack) {
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_queued == kQueuedPacks) {
      // Until half of it is written: one wait per many packs, not one per pack.
      m_queueWaiting = true;
      m_changed.wait(lock, [&] { return m_queued <= kQueuedPacks / 2 || m_ended; });
      m_queueWaiting = false;
    }
    if (m_ended) {
      return false;
    }
    const size_t index = (m_queueHead + m_queued) % kQueuedPacks;
    std::memcpy(m_queue + index * kPackSize, pack, kPackSize);
    m_queuedAt[index] = at;
    ++m_queued;
    wake = m_writerIdle;  // else the writer finds it after its current piece
  }
  if (wake) {
    m_changed.notify_all();
  }
  return true;
}

bool CCopyAhead::Complete() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_noMorePacks = true;
  }
  m_changed.notify_all();
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [&] { return m_ended; });
  return m_failedCode == kOk;
}

void CCopyAhead::Fail(int32_t code, const std::u16string& file) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_failedCode = code;
  m_failedFile = file;
}

bool CCopyAhead::WritePiece(CFile& source, CFile& output, int64_t position, int64_t end, size_t part) {
  // The piece lies in at most two blocks; both must still be in the ring.
  const int64_t split = std::min(end, (position / kBlock + 1) * kBlock);
  const uint8_t* held[2] = {nullptr, nullptr};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto find = [&](int64_t from, int64_t to) -> const uint8_t* {
      const auto index = static_cast<size_t>((from / kBlock) % static_cast<int64_t>(kRingBlocks));
      const Slot& slot = m_slots[index];
      if (slot.start >= 0 && slot.start <= from && slot.start + static_cast<int64_t>(slot.bytes) >= to) {
        return m_ring + index * kBlockBytes + (from - slot.start);
      }
      return nullptr;
    };
    held[0] = find(position, split);
    held[1] = split < end ? find(split, end) : nullptr;
  }
  // The analysis leaves a slot alone until its bytes are written, unless this
  // writer waits, which it does not while it writes.
  CopyResult result = CopyResult::kOk;
  if (held[0] && split == end) {
    result = output.Write(held[0], static_cast<size_t>(end - position)) ? CopyResult::kOk : CopyResult::kWriteFailed;
  } else if (held[0] && held[1]) {
    result = output.Write(held[0], static_cast<size_t>(split - position), held[1], static_cast<size_t>(end - split))
                 ? CopyResult::kOk
                 : CopyResult::kWriteFailed;
  } else {
    result = CopyFileBytes(source, position, output, static_cast<uint64_t>(end - position));
  }
  switch (result) {
    case CopyResult::kOk:
      return true;
    case CopyResult::kReadFailed:
      Fail(kErrReadFailed, m_sourceName);
      break;
    case CopyResult::kWriteFailed:
      Fail(kErrWriteFailed, VobFileName(m_outputDir, VobKind::kMovie, m_titleIndex, static_cast<int32_t>(part)));
      break;
    case CopyResult::kOutOfMemory:
      Fail(kErrOutOfMemory, u"");
      break;
  }
  return false;
}

bool CCopyAhead::WriteQueuedPack(CFile* parts) {
  size_t part = 0;
  int64_t partStart = 0;
  int64_t at = 0;
  const uint8_t* pack = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    at = m_queuedAt[m_queueHead];
    pack = m_queue + m_queueHead * kPackSize;
    partStart = m_start;
    while (part < m_cuts.size() && m_cuts[part] <= at) {
      partStart = m_cuts[part++];
    }
  }
  // The queue's head stays as it is until it is taken off below.
  if (!parts[part].WriteAt(at - partStart, pack, kPackSize)) {
    Fail(kErrWriteFailed, VobFileName(m_outputDir, VobKind::kMovie, m_titleIndex, static_cast<int32_t>(part)));
    return false;
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queueHead = (m_queueHead + 1) % kQueuedPacks;
    --m_queued;
    wake = m_queueWaiting && m_queued <= kQueuedPacks / 2;
  }
  if (wake) {
    m_changed.notify_all();
  }
  return true;
}

void CCopyAhead::Run() {
  CFile source;
  CFile parts[kMaxParts];  // kept open for the packs queued later
  int64_t position = m_start;
  int64_t partStart = m_start;
  size_t part = 0;
  const int64_t pageBytes = PageBytes();
  bool ok = source.OpenRead(m_sourceName);
  if (!ok) {
    Fail(kErrOpenFailed, m_sourceName);
  }
  while (ok) {
    CFile& output = parts[part];
    if (!output.IsOpen()) {
      const std::u16string name = VobFileName(m_outputDir, VobKind::kMovie, m_titleIndex, static_cast<int32_t>(part));
      if (!output.Create(name)) {
        Fail(kErrCreateFailed, name);
        break;
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      m_created.push_back(name);
    }
    // How far this part may be written now: to its end once that is known,
    // to the end of the input once everything is placed, else to an output
    // page boundary inside the placed bytes (a page written in halves costs
    // more than one written whole).
    // A queued pack whose place is written goes first.
    int64_t target = 0;
    bool partEnds = false;
    bool packDue = false;
    bool done = false;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      for (;;) {
        if (m_stop) {
          break;
        }
        partEnds = false;
        if (part < m_cuts.size() && m_cuts[part] <= m_placed) {
          target = m_cuts[part];
          partEnds = true;
        } else if (m_finished) {
          target = m_placed;
        } else {
          target = m_placed - (m_placed - partStart) % pageBytes;
        }
        packDue = m_queued > 0 && m_queuedAt[m_queueHead] + static_cast<int64_t>(kPackSize) <= position;
        if (packDue || target > position || partEnds) {
          break;
        }
        if (m_finished && m_noMorePacks && m_queued == 0) {
          done = true;
          break;
        }
        // The analysis may wait for a block this writer cannot write yet.
        m_waitingForPlaces = !m_finished;
        m_placedWhenWaiting = m_placed;
        m_writerIdle = true;
        m_changed.notify_all();
        m_changed.wait(lock);
        m_waitingForPlaces = false;
        m_writerIdle = false;
      }
      if (m_stop) {
        break;
      }
    }
    if (done) {
      break;  // every byte and every pack is written
    }
    if (packDue) {
      ok = WriteQueuedPack(parts);
      continue;
    }
    if (position >= target) {
      partStart = position;  // partEnds; the file stays open for its packs
      ++part;
      continue;
    }
    // A block's worth at a time, ending on an output page boundary (a page
    // written in two calls costs more), so a piece may run into the next block.
    const int64_t end = std::min(target, position + kBlock - (position + kBlock - partStart) % pageBytes);
    ok = WritePiece(source, output, position, end, part);
    if (ok) {
      position = end;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_copied = position;
      }
      m_changed.notify_all();
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
  }
  m_changed.notify_all();
}

}  // namespace ostrevane
