#pragma once
// Clearing the output folder before a build. Only the names the engine itself
// writes are removed (VIDEO_TS.IFO/.BUP/.VOB, VTS_nn_m.IFO/.BUP/.VOB in any
// letter case); every other file and every sub-folder stays. Nothing is
// removed when one of the model's inputs is among those files.

#include <cstdint>
#include <string_view>

namespace ostrevane {

class CDVDSettings;

// A file name (without folder) that a build writes.
bool IsEngineOutputName(std::string_view name);

// 0, or -4001 with the file concerned in the error context: an input of the
// model is one of the files to remove, or a removal failed (a file without
// any write permission counts as read-only and is not removed).
int32_t CleanOutputFolder(const CDVDSettings& settings);

}  // namespace ostrevane
