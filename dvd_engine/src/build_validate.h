#pragma once
// The checks a model must pass before a build touches the output folder.

#include <cstdint>

namespace ostrevane {

class CDVDSettings;

// 0, or the first failing check's code with the error context naming the
// folder or title concerned.
int32_t Validate(const CDVDSettings& settings);

// Every menu button must lie inside the picture of its menu's video standard
// (720 pixels wide; 480 lines for NTSC, 576 for PAL): the highlight fields
// cannot hold anything beyond it. 0, or -2012 with the error context naming
// the menu (its title number, 0 for the main menu, and its video file).
int32_t ValidateButtonFrames(const CDVDSettings& settings);

}  // namespace ostrevane
