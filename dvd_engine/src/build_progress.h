#pragma once
// How build steps report progress: through the process-wide current build,
// which computes the overall percent and calls the caller's callback. With no
// build running a report does nothing and answers 0 (continue).

namespace ostrevane {

// Build phases, each reporting its own 0 to 100 percent.
enum BuildPhase {
  kPhaseAnalyzeMainMenu = 1,
  kPhaseWriteMainMenu = 2,
  kPhaseAnalyzeTitleMenu = 3,
  kPhaseWriteTitleMenu = 4,
  kPhaseAnalyzeMovie = 5,
  kPhaseWriteMovie = 6,
  kPhaseWriteVtsIfo = 7,
  kPhaseWriteVmgIfo = 8,
  kPhaseComplete = 9,
};

class BuildProgressTarget {
 public:
  virtual ~BuildProgressTarget() = default;
  // The callback's answer (non-zero asks to stop), or 0 without a callback.
  virtual int ReportProgress(int phase, double stepPercent, int titleIndex) = 0;
};

// Forwards to the current build; 0 when none runs.
int ReportBuildProgress(int phase, double stepPercent, int titleIndex);

// Makes a build the current one for the scope's lifetime. Only one build may
// run in a process at a time.
class CurrentBuildScope {
 public:
  explicit CurrentBuildScope(BuildProgressTarget& build);
  ~CurrentBuildScope();
  CurrentBuildScope(const CurrentBuildScope&) = delete;
  CurrentBuildScope& operator=(const CurrentBuildScope&) = delete;

  static bool BuildRunning();
};

}  // namespace ostrevane
