#pragma once
// Progress of one build step, passed on to the current build only when it
// matters: always at 0 and 100, otherwise once the percent has moved by 0.1
// or more since the last report. A pack-by-pack report would mean millions of
// callbacks, each an event and a screen update in the caller.

namespace ostrevane {

class StepProgress {
 public:
  StepProgress(int phase, int titleIndex) : m_phase(phase), m_titleIndex(titleIndex) {}

  // The callback's answer when a report was made (non-zero asks to stop), else 0.
  int Report(double percent);

 private:
  int m_phase;
  int m_titleIndex;
  double m_last = 0.0;
  bool m_reported = false;
};

}  // namespace ostrevane
