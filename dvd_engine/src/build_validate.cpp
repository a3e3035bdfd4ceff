#include "build_validate.h"

#include <cmath>

#include "error_context.h"
#include "file_access.h"
#include "model.h"
#include "ostrevane/error_codes.h"

namespace ostrevane {
namespace {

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

}  // namespace ostrevane
