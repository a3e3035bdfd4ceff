#pragma once
// Clearing the output folder before a build. Only the names the engine itself
// writes are removed (VIDEO_TS.IFO/.BUP/.VOB, VTS_nn_m.IFO/.BUP/.VOB in any
// letter case); every other file and every sub-folder stays. Nothing is
// removed when the clean-up or the build could not go through: one of the
// model's inputs among those files, a read-only one, a folder not writable,
// or a sub-folder holding the name of a file the build writes.

#include <cstdint>
#include <string_view>

namespace ostrevane {

class CDVDSettings;

// A file name (without folder) that a build writes.
bool IsEngineOutputName(std::string_view name);

// 0, or -4001 with the file or sub-folder concerned in the error context,
// checked before anything is removed (a file without any write permission
// counts as read-only); a removal that still fails also gives -4001.
int32_t CleanOutputFolder(const CDVDSettings& settings);

}  // namespace ostrevane
