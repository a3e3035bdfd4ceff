#pragma once
// A movie's bytes written into its VOB files by a second thread while the
// analysis still reads the stream. The analysis reads the stream into this
// object's ring of blocks; the second thread writes those same blocks out, so
// the input is read once and the two halves of the copy run on two cores. The
// analysis says how far the writing may go (the end of the last VOBU it has
// placed) and where each part file begins. A block the analysis had to take
// back before it was written (a VOBU longer than the ring) is copied from the
// stream instead. Rewritten navigation packs are queued here too, as soon as
// their cell is complete; the second thread writes each over its place once
// the bytes there are written, so the rewriting overlaps the copy. The bytes
// written are those the writer's own copy and rewriting would write.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrevane {

class CFile;

class CCopyAhead {
 public:
  // Bytes the analysis reads at once, and how many such blocks are kept for
  // the writer: small enough to stay in the processors' caches between the
  // read and the write, enough for the longest usual VOBU.
  static constexpr size_t kBlockBytes = 524288;
  static constexpr size_t kRingBlocks = 8;
  // Rewritten navigation packs waiting for their place to be written.
  static constexpr size_t kQueuedPacks = 256;

  CCopyAhead(std::u16string sourceName, std::u16string outputDir, int32_t titleIndex);
  // Stops the copy; unless Finish was called, deletes the files it created
  // (an analysis that fails leaves no VOB behind, as before it wrote none).
  ~CCopyAhead();
  CCopyAhead(const CCopyAhead&) = delete;
  CCopyAhead& operator=(const CCopyAhead&) = delete;

  // Reserves the ring and the queue; false when there is no memory for them.
  bool Reserve();

  // The analysis side. It reads the stream from its start in blocks of
  // kBlockBytes: NextBlock gives the buffer for the next one (waiting while the
  // writer still needs it), Filled says how many bytes were read into it.
  uint8_t* NextBlock();
  void Filled(size_t bytes);
  // Begin starts the copy at the first navigation pack; false when no thread
  // could be started (the writer then copies itself).
  bool Begin(int64_t start);
  void CutAt(int64_t partStart);   // a part file begins at this source byte
  void PlacedUpTo(int64_t end);    // the bytes before end are in their part for good
  void Finish();                   // every byte is placed; the files stay

  // Queues the rewritten navigation pack whose source place is at; it is
  // written once the copy has passed it. Waits while the queue is full; false
  // when the copy has failed.
  bool QueueNavPack(int64_t at, const uint8_t* pack);
  // No more packs come: waits until every byte and every queued pack is
  // written. false when the copy failed; the error and the file it names.
  bool Complete();
  int32_t FailedCode() const { return m_failedCode; }
  const std::u16string& FailedFile() const { return m_failedFile; }

 private:
  // What a ring slot holds: the block that starts at this source byte and its
  // length; -1 when it holds nothing the writer may use.
  struct Slot {
    int64_t start = -1;
    size_t bytes = 0;
  };

  void Run();
  // Writes source bytes [position, end) into output, from the ring where it
  // holds them, else from the stream; false on failure (recorded).
  bool WritePiece(CFile& source, CFile& output, int64_t position, int64_t end, size_t part);
  // Writes the oldest queued pack into the part file that holds its place.
  bool WriteQueuedPack(CFile* parts);
  void Fail(int32_t code, const std::u16string& file);

  const std::u16string m_sourceName;
  const std::u16string m_outputDir;
  const int32_t m_titleIndex;

  struct FreeMemory {
    void operator()(uint8_t* memory) const;
  };
  std::unique_ptr<uint8_t, FreeMemory> m_memory;  // the ring, then the queue
  uint8_t* m_ring = nullptr;
  uint8_t* m_queue = nullptr;  // kQueuedPacks packs
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::thread m_thread;
  // Set by the analysis.
  Slot m_slots[kRingBlocks];
  int64_t m_readBlocks = 0;  // blocks read so far; the next one goes to slot m_readBlocks % kRingBlocks
  int64_t m_start = 0;
  int64_t m_placed = 0;
  int64_t m_notified = 0;
  std::vector<int64_t> m_cuts;
  bool m_begun = false;
  bool m_finished = false;
  bool m_stop = false;
  int64_t m_queuedAt[kQueuedPacks] = {};
  size_t m_queueHead = 0;
  size_t m_queued = 0;
  bool m_noMorePacks = false;
  bool m_queueWaiting = false;  // QueueNavPack waits for room
  // Set by the copy.
  int64_t m_copied = 0;
  bool m_waitingForPlaces = false;  // idle until the analysis places more
  bool m_writerIdle = false;        // waiting for anything at all
  int64_t m_placedWhenWaiting = 0;  // m_placed when the writer began to wait
  bool m_ended = false;
  int32_t m_failedCode = 0;
  std::u16string m_failedFile;
  std::vector<std::u16string> m_created;
};

}  // namespace ostrevane
