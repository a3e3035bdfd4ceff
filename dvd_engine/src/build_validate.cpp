#include "build_validate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "error_context.h"
#include "file_access.h"
#include "model.h"
#include "ostrevane/error_codes.h"
#include "program_stream.h"

namespace ostrevane {
namespace {

constexpr int32_t kFrameWidth = 720;
constexpr int32_t kNtscLines = 480;
constexpr int32_t kPalLines = 576;

// The standard of the first usable sequence header of a stream. A stream the
// analysis cannot read or without one is written as NTSC, so it counts as NTSC.
int VideoStandardOf(const std::u16string& file) {
  CFile stream;
  if (!stream.OpenRead(file)) {
    return kNtsc;
  }
  constexpr size_t kBlockPacks = 32;
  std::vector<uint8_t> block(kBlockPacks * kPackSize);
  for (;;) {
    const int64_t got = stream.Read(block.data(), block.size());
    const auto packs = got > 0 ? static_cast<size_t>(got) / kPackSize : 0;
    for (size_t i = 0; i < packs; ++i) {
      const uint8_t* pack = block.data() + i * kPackSize;
      if (ClassifyPack(pack).kind != kPackVideo) {
        continue;
      }
      VideoInfo video;
      const int32_t check = CheckSequenceHeader(&video, pack);
      if (check == 0) {
        return video.standard;
      }
      if (check < 0) {
        return kNtsc;  // the analysis refuses this stream anyway
      }
    }
    if (got < static_cast<int64_t>(block.size())) {
      return kNtsc;
    }
  }
}

// titleNumber 0 names the main menu.
int32_t ValidateMenuFrame(const CDVDMenu& menu, int titleNumber) {
  if (menu.id <= 0 || !FileExists(menu.videoFile)) {
    return kOk;  // no menu is built
  }
  int32_t lowest = 0;
  for (int32_t b = 1; b <= menu.buttonCount && b <= kMaxButtons; ++b) {
    const CDVDMenuButton& button = menu.Button(b);
    if (button.right >= kFrameWidth || button.bottom >= kPalLines) {
      lowest = kPalLines;  // outside either standard's picture
      break;
    }
    lowest = std::max<int32_t>(lowest, button.bottom);
  }
  // Only a button below the NTSC picture needs the menu video's standard.
  if (lowest >= kNtscLines && (lowest >= kPalLines || VideoStandardOf(menu.videoFile) != kPal)) {
    SetErrorTitle(titleNumber);
    SetErrorFile(menu.videoFile);
    return kErrInvalidButtonPosition;
  }
  return kOk;
}

// titleNumber 0 names the main menu in the error texts.
int32_t ValidateMenu(const CDVDMenu& menu, int titleNumber) {
  if (menu.id <= 0) {
    return kOk;
  }
  if (menu.buttonCount <= 0) {
    SetErrorTitle(titleNumber);
    return kErrNoMenuButton;
  }
  if (!FileExists(menu.videoFile)) {
    SetErrorTitle(titleNumber);
    return kErrMenuVideoMissing;
  }
  return kOk;
}

}  // namespace

int32_t Validate(const CDVDSettings& settings) {
  SetErrorTitle(0);
  // A file of that name cannot take the VIDEO_TS files.
  if (!IsDirectory(settings.outputDir)) {
    SetErrorFile(settings.outputDir);
    return kErrOutputDirMissing;
  }
  if (settings.titleCount <= 0) {
    return kErrNoTitle;
  }
  if (const int32_t result = ValidateMenu(settings.mainMenu, 0); result != kOk) {
    return result;
  }
  for (int32_t t = 1; t <= settings.titleCount; ++t) {
    const CDVDTitle& title = settings.Title(t);
    if (const int32_t result = ValidateMenu(title.menu, t); result != kOk) {
      return result;
    }
    if (!FileExists(title.movieFile)) {
      SetErrorTitle(t);
      return kErrMovieMissing;
    }
    if (std::fabs(title.StartTime(1)) > 0.001) {
      SetErrorTitle(t);
      return kErrFirstChapterNotZero;
    }
    for (int32_t c = 2; c <= title.chapterCount; ++c) {
      if (title.StartTime(c) - title.StartTime(c - 1) < 2.0) {
        return kErrChapterTooShort;
      }
    }
  }
  return kOk;
}

int32_t ValidateButtonFrames(const CDVDSettings& settings) {
  if (const int32_t result = ValidateMenuFrame(settings.mainMenu, 0); result != kOk) {
    return result;
  }
  for (int32_t t = 1; t <= settings.titleCount; ++t) {
    if (const int32_t result = ValidateMenuFrame(settings.Title(t).menu, t); result != kOk) {
      return result;
    }
  }
  return kOk;
}

}  // namespace ostrevane
