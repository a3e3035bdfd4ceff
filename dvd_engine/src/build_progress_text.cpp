/*
 * Maps a phase and its own percent to the overall percent, and a phase to its message. The
 * comparisons depend on the phase numbers rising in build order.
 */
#include "build_progress_text.h"

#include "build_progress.h"
#include "text_format.h"

namespace ostrevane {

double OverallPercent(int phase, double s, int titleIndex, int titleCount) {
  // Any phase other than the two main-menu ones counts the main menu as done, so a build without
  // one starts its titles at 5 %.
  double mainMenu = 100.0;
  if (phase == kPhaseAnalyzeMainMenu) {
    mainMenu = 0.3 * s;
  } else if (phase == kPhaseWriteMainMenu) {
    mainMenu = 0.7 * s + 30.0;
  }

  double titles = 0.0;
  if (phase >= kPhaseAnalyzeTitleMenu && phase <= kPhaseWriteMovie) {
    // Fractions done of menu analysis, menu writing, movie analysis, movie writing.
    const double f = s / 100.0;
    const double ma = phase == kPhaseAnalyzeTitleMenu ? f : 1.0;
    const double mc = phase == kPhaseAnalyzeTitleMenu ? 0.0 : phase == kPhaseWriteTitleMenu ? f : 1.0;
    const double va = phase <= kPhaseWriteTitleMenu ? 0.0 : phase == kPhaseAnalyzeMovie ? f : 1.0;
    const double vc = phase == kPhaseWriteMovie ? f : 0.0;
    // Movie analysis at 50 % in the first of two titles gives 0.1 * 100 + 0.9 * 15 = 23.5 for the
    // title, 11.75 for all titles and 15.575 overall.
    const double current = 0.1 * (70.0 * mc + 30.0 * ma) + 0.9 * (70.0 * vc + 30.0 * va);
    // The test avoids dividing by zero when there are no titles.
    titles = titleCount > 0 ? (100.0 * titleIndex + current) / titleCount : 0.0;
  } else if (phase >= kPhaseWriteVtsIfo) {
    titles = 100.0;
  }

  double vtsIfo = 0.0;
  if (phase == kPhaseWriteVtsIfo) {
    vtsIfo = s;
  } else if (phase >= kPhaseWriteVmgIfo) {
    vtsIfo = 100.0;
  }

  double vmgIfo = 0.0;
  if (phase == kPhaseWriteVmgIfo) {
    vmgIfo = s;
  } else if (phase >= kPhaseComplete) {
    vmgIfo = 100.0;
  }
  // The weights 5, 90, 4 and 1 add up to 100, so kPhaseComplete yields exactly 100 whatever its
  // step percent.
  return (5.0 * mainMenu + 90.0 * titles + 4.0 * vtsIfo + vmgIfo) / 100.0;
}

std::u16string ProgressMessage(int phase, int titleIndex) {
  const int64_t title = titleIndex + 1;
  switch (phase) {
    case kPhaseAnalyzeMainMenu: return u"Analyzing main menu video file...";
    case kPhaseWriteMainMenu: return u"Creating main menu video file...";
    case kPhaseAnalyzeTitleMenu: return FormatText(u"Analyzing menu video file of title %d...", {title});
    case kPhaseWriteTitleMenu: return FormatText(u"Creating menu video file of title %d...", {title});
    case kPhaseAnalyzeMovie: return FormatText(u"Analyzing movie video file of title %d...", {title});
    case kPhaseWriteMovie: return FormatText(u"Creating movie video file of title %d...", {title});
    case kPhaseWriteVtsIfo: return FormatText(u"Creating info file of title %d...", {title});
    case kPhaseWriteVmgIfo: return u"Creating info file of main menu";
    case kPhaseComplete: return u"Complete";
    // An unknown phase gives an empty message rather than an error.
    default: return {};
  }
}

}  // namespace ostrevane
