#include "copy_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "file_access.h"
#include "ostrevane/error_codes.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

// The copy waits for this much placed input before it copies a piece (fewer,
// larger kernel copies) and copies at most this much at once (a stop is seen soon).
constexpr int64_t kLeastPiece = 2097152;
constexpr int64_t kMostPiece = 8388608;
// The analysis wakes the copy after this much more input is placed.
constexpr int64_t kNotifyStep = 1048576;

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

bool CCopyAhead::Begin(int64_t start) {
  m_start = start;
  m_placed = start;
  m_notified = start;
  m_copied = start;
  try {
    m_cuts.reserve(kMaxParts);
    m_thread = std::thread(&CCopyAhead::Run, this);
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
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

bool CCopyAhead::WaitFor(int64_t end) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [&] { return m_copied >= end || m_ended; });
  return m_copied >= end;
}

void CCopyAhead::Fail(int32_t code, const std::u16string& file) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_failedCode = code;
  m_failedFile = file;
}

void CCopyAhead::Run() {
  CFile source;
  CFile output;
  int64_t position = m_start;
  int64_t partStart = m_start;
  size_t part = 0;
  const int64_t pageBytes = PageBytes();
  bool ok = source.OpenRead(m_sourceName);
  if (!ok) {
    Fail(kErrOpenFailed, m_sourceName);
  }
  while (ok) {
    if (!output.IsOpen()) {
      const std::u16string name = VobFileName(m_outputDir, VobKind::kMovie, m_titleIndex, static_cast<int32_t>(part));
      if (!output.Create(name)) {
        Fail(kErrCreateFailed, name);
        break;
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      m_created.push_back(name);
    }
    // How far this part may be copied now: to its end once that is known,
    // to the end of the input once everything is placed, else to an output
    // page boundary inside the placed bytes (a page written in halves costs
    // more than the copy).
    int64_t target = 0;
    bool partEnds = false;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      for (;;) {
        if (m_stop) {
          break;
        }
        if (part < m_cuts.size() && m_cuts[part] <= m_placed) {
          target = m_cuts[part];
          partEnds = true;
        } else if (m_finished) {
          target = m_placed;
        } else {
          target = m_placed - (m_placed - partStart) % pageBytes;
          if (target - position < kLeastPiece) {
            target = position;
          }
        }
        if (target > position || partEnds || m_finished) {
          break;
        }
        m_changed.wait(lock);
      }
      if (m_stop) {
        break;
      }
    }
    if (position >= target) {
      if (partEnds) {
        output.Close();
        partStart = position;
        ++part;
        continue;
      }
      break;  // everything is copied
    }
    const int64_t piece = std::min(target - position, kMostPiece);
    switch (CopyFileBytes(source, position, output, static_cast<uint64_t>(piece))) {
      case CopyResult::kOk:
        break;
      case CopyResult::kReadFailed:
        Fail(kErrReadFailed, m_sourceName);
        ok = false;
        break;
      case CopyResult::kWriteFailed:
        Fail(kErrWriteFailed, VobFileName(m_outputDir, VobKind::kMovie, m_titleIndex, static_cast<int32_t>(part)));
        ok = false;
        break;
      case CopyResult::kOutOfMemory:
        Fail(kErrOutOfMemory, u"");
        ok = false;
        break;
    }
    if (ok) {
      position += piece;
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
