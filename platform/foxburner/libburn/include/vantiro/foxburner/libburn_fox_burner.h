#pragma once

#include "vantiro/foxburner/fox_burner.h"

namespace vantiro::foxburner {

// The FoxBurner of the program, over the libburn drive layer and the
// mastering library. Its drives are the recorders of the drive registry.
//
// - Bin/Cue (project type 1): PrepareImage reads the CUE sheet the content
//   names (readCueFile: its files inside its own folder, each as long as the
//   sheet needs); Burn writes a copy of the sheet with the checked absolute
//   paths into the temp root and hands it to libburn's CUE reader, or, on a
//   virtual audio recorder, writes the tracks as its disc.bin and disc.cue.
// - ISO image (type 2): BurnIsoFile writes the file from the disc's first block.
// - VIDEO_TS (types 5 and 8): PrepareImage lays out the folder as a DVD-Video
//   compilation (UDF with ISO 9660); Burn streams it as one data track.
// Every burn needs a blank disc that takes the whole image; what refuses
// it, and every failure, is the text of Finished. Progress and Finished
// arrive on the control's thread; Abort cancels a running burn.
FoxBurner* makeLibburnFoxBurner(QObject* parent = nullptr);

}  // namespace vantiro::foxburner
