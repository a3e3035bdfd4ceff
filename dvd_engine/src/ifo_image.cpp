/*
 * Turns finished VOB sources and title settings into information files, one title set at a time
 * and then the video manager. Both writers first build the program chains, then describe the VOBs
 * as layouts, compose the image into m_data and write it under a folder stem. The title-set images
 * must be built first and kept, because the video manager reads their size and attribute bytes.
 * Progress reports run through each stage, and a non-zero answer cancels.
 */
#include "ifo_image.h"

#include "build_context.h"
#include "build_progress.h"
#include "file_access.h"
#include "ifo_fields.h"
#include "info_files.h"
#include "nav_commands.h"
#include "ostrevane/error_codes.h"
#include "source_tables.h"
#include "text_format.h"
#include "vmgi_image.h"
#include "vob_source.h"
#include "vtsi_image.h"

namespace ostrevane {

int32_t CIfoImage::WriteVtsIfo(const std::u16string& folder, const CDVDTitle& title, int titleIndex,
                               const CVobSource* menu, const CVobSource& movie) {
  auto report = [titleIndex](double percent) { return ReportBuildProgress(kPhaseWriteVtsIfo, percent, titleIndex); };
  if (report(0) != 0) {
    return kCancelled;
  }
  if (title.movieFile.empty()) {
    return kErrMovieNotSet;
  }
  const int titleNumber = titleIndex + 1;
  VtsiInputs in;
  in.chapterCount = title.chapterCount;
  int32_t result = BuildSourcePgc(in.titlePgc, &movie, kPgcTitle, titleNumber, 1, nullptr, 0, 0);
  if (result == kOk) {
    // A title set without a menu still gets a menu PGC, built from no source under its own kind,
    // so menuPgc is built on both paths.
    result = menu ? BuildSourcePgc(in.menuPgc, menu, kPgcTitleMenu, titleNumber, 1, &title.menu.palette, 0, 0)
                  : BuildSourcePgc(in.menuPgc, nullptr, kPgcNoTitleMenu, titleNumber, 1, nullptr, 0, 0);
  }
  if (result != kOk) {
    return result;
  }
  const VobSetLayout movieSet = LayoutOf(movie);
  // Declared outside the branch because in.menu points to it until ComposeVtsi returns.
  VobSetLayout menuSet;
  if (menu) {
    menuSet = LayoutOf(*menu);
  }
  in.movie = &movieSet;
  in.menu = menu ? &menuSet : nullptr;

  // Returns before this point leave an earlier image untouched; from here on it is gone, even if
  // composing fails.
  Free();
  if ((result = ComposeVtsi(in, m_data, report)) != kOk) {
    return result;
  }
  const std::u16string stem = JoinPath(folder, FormatText(u"VTS_%02d_0", {int64_t{titleNumber}}));
  if ((result = WriteInfoFiles(stem, m_data)) != kOk) {
    return result;
  }
  // A cancel answered here comes after the files are written, so they stay on disk and the image
  // stays in memory.
  return report(100) != 0 ? kCancelled : kOk;
}

int32_t CIfoImage::WriteVmgIfo(const std::u16string& folder, const CDVDSettings* settings,
                               const CVobSource* mainMenu, const TitleSources* titles,
                               const CIfoImage* titleSets) {
  if (settings == nullptr) {
    return kErrNoSettings;
  }
  auto report = [](double percent) { return ReportBuildProgress(kPhaseWriteVmgIfo, percent, 0); };
  if (report(0) != 0) {
    return kCancelled;
  }
  const int titleCount = settings->titleCount;
  const int noMainMenu = mainMenu ? 0 : 1;
  const int autoNext = settings->autoNext > 0 ? 1 : 0;
  VmgiInputs in;
  // The first-play chain takes a fixed 1 as its last argument, where the menu chain takes the
  // user's autoNext setting.
  int32_t result = BuildSourcePgc(in.firstPlayPgc, nullptr, kPgcFirstPlay, 1, titleCount, nullptr, noMainMenu, 1);
  if (result == kOk) {
    result = BuildSourcePgc(in.menuPgc, mainMenu, kPgcMainMenu, 1, titleCount,
                            mainMenu ? &settings->mainMenu.palette : nullptr, noMainMenu, autoNext);
  }
  if (result != kOk) {
    return result;
  }
  for (int i = 0; i < titleCount; ++i) {
    const TitleSources& sources = titles[i];
    const CIfoImage& image = titleSets[i];
    TitleSetEntry entry;
    entry.chapterCount = settings->Title(i + 1).chapterCount;
    // The information file counts twice, for the IFO and its BUP copy. A movie of 2,048,000 bytes,
    // a menu of 204,800 and an image of 6 sectors give 1000 + 100 + 12 = 1112.
    entry.sectors = static_cast<uint32_t>(sources.movie->fileSize / kSectorSize) +
                    (sources.menu ? static_cast<uint32_t>(sources.menu->fileSize / kSectorSize) : 0) +
                    2 * image.Sectors();
    // Points into the title set's own image, which must therefore be built already and stay
    // unchanged until ComposeVmgi returns.
    entry.attributes = image.Data().data() + ifo::vtsi::kAttributeBlock.offset;
    in.titleSets.push_back(entry);
  }
  VobSetLayout menuSet;
  if (mainMenu) {
    menuSet = LayoutOf(*mainMenu);
    in.mainMenu = &menuSet;
  }

  Free();
  if ((result = ComposeVmgi(in, m_data, report)) != kOk) {
    return result;
  }
  if ((result = WriteInfoFiles(JoinPath(folder, u"VIDEO_TS"), m_data)) != kOk) {
    return result;
  }
  if (report(100) != 0 || ReportBuildProgress(kPhaseComplete, 100, 0) != 0) {
    return kCancelled;
  }
  return kOk;
}

}  // namespace ostrevane
