/*
 * Thins out progress reports by comparing each percent with the last one passed on.
 */
#include "step_progress.h"

#include "build_progress.h"

namespace ostrevane {
namespace {

constexpr double kReportStep = 0.1;
constexpr double kSlack = 1e-9;  // a step computed as 0.09999999 still counts

}  // namespace

int StepProgress::Report(double percent) {
  const bool edge = percent <= 0.0 || percent >= 100.0;
  // m_reported lets the first call through at any percent; between the edges, a falling percent is
  // held back.
  if (!edge && m_reported && percent - m_last < kReportStep - kSlack) {
    return 0;
  }
  m_last = percent;
  m_reported = true;
  return ReportBuildProgress(m_phase, percent, m_titleIndex);
}

}  // namespace ostrevane
