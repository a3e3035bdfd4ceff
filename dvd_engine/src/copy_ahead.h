#pragma once
// A movie's bytes copied into its VOB files by a second thread while the
// analysis still reads the stream, so the two passes over the input overlap
// instead of following each other. The analysis says how far the copy may go
// (the end of the last VOBU it has placed) and where each part file begins;
// the writer waits for each run to be copied before it rewrites the
// navigation packs in it. The bytes written are those the writer's own copy
// would write.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrevane {

class CCopyAhead {
 public:
  CCopyAhead(std::u16string sourceName, std::u16string outputDir, int32_t titleIndex);
  // Stops the copy; unless Finish was called, deletes the files it created
  // (an analysis that fails leaves no VOB behind, as before it wrote none).
  ~CCopyAhead();
  CCopyAhead(const CCopyAhead&) = delete;
  CCopyAhead& operator=(const CCopyAhead&) = delete;

  // The analysis side. Begin starts the copy at the first navigation pack;
  // false when no thread could be started (the writer then copies itself).
  bool Begin(int64_t start);
  void CutAt(int64_t partStart);   // a part file begins at this source byte
  void PlacedUpTo(int64_t end);    // the bytes before end are in their part for good
  void Finish();                   // every byte is placed; the files stay

  // The writer side: waits until the source bytes before end are copied.
  // false when the copy failed first; the error and the file it names.
  bool WaitFor(int64_t end);
  int32_t FailedCode() const { return m_failedCode; }
  const std::u16string& FailedFile() const { return m_failedFile; }

 private:
  void Run();
  void Fail(int32_t code, const std::u16string& file);

  const std::u16string m_sourceName;
  const std::u16string m_outputDir;
  const int32_t m_titleIndex;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::thread m_thread;
  // Set by the analysis.
  int64_t m_start = 0;
  int64_t m_placed = 0;
  int64_t m_notified = 0;
  std::vector<int64_t> m_cuts;
  bool m_finished = false;
  bool m_stop = false;
  // Set by the copy.
  int64_t m_copied = 0;
  bool m_ended = false;
  int32_t m_failedCode = 0;
  std::u16string m_failedFile;
  std::vector<std::u16string> m_created;
};

}  // namespace ostrevane
