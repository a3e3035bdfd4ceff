#pragma once
// What a build reports: the overall percent from a step's phase, its own
// percent and the title it works on, and the message of each phase.

#include <string>

namespace ostrevane {

// The main menu spans 0 to 5 %, the titles 5 to 95 % in equal slices (each
// 10 % menu and 90 % movie, each of those 30 % analysis and 70 % writing),
// the title-set IFO files 95 to 99 % (restarting for every title set) and the
// video-manager IFO 99 to 100 %.
double OverallPercent(int phase, double stepPercent, int titleIndex, int titleCount);

// The message of a phase; the title number is titleIndex + 1.
std::u16string ProgressMessage(int phase, int titleIndex);

}  // namespace ostrevane
