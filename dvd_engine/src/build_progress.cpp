/*
 * Holds one process-wide pointer to the running build, which CurrentBuildScope sets and clears, so
 * that steps can report without being handed the builder.
 */
#include "build_progress.h"

namespace ostrevane {
namespace {

BuildProgressTarget*& CurrentBuild() {
  static BuildProgressTarget* current = nullptr;
  return current;
}

}  // namespace

int ReportBuildProgress(int phase, double stepPercent, int titleIndex) {
  BuildProgressTarget* build = CurrentBuild();
  return build ? build->ReportProgress(phase, stepPercent, titleIndex) : 0;
}

CurrentBuildScope::CurrentBuildScope(BuildProgressTarget& build) { CurrentBuild() = &build; }

// Clears the pointer instead of restoring an earlier one, so scopes must not be nested.
CurrentBuildScope::~CurrentBuildScope() { CurrentBuild() = nullptr; }

bool CurrentBuildScope::BuildRunning() { return CurrentBuild() != nullptr; }

}  // namespace ostrevane
