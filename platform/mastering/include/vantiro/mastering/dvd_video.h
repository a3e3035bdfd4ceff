#pragma once

#include "vantiro/mastering/compilation.h"

#include <string>

namespace vantiro::mastering {

// The compilation of a DVD-Video disc from a VIDEO_TS folder, whatever the
// letter case of the folder and its files on disk: "VIDEO_TS" with the files
// under upper-case names, and an empty "AUDIO_TS". Throws MasteringError
// (kind SourceFile) when the folder holds no VIDEO_TS.IFO. Write it with
// ImageSettings::dvdVideo set and UDF with ISO 9660 as file systems.
Compilation makeDvdVideoCompilation(const std::string& videoTsFolder);

}  // namespace vantiro::mastering
