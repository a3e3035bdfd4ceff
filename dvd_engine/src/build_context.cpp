/*
 * Carries out a whole build: checks the model, clears the output folder, analyses and writes each
 * video, then writes the information files. RunBuild guards the entry and BuildAll performs the
 * steps, stopping at the first result that is not kOk. The sources and images are members because
 * the information writers at the end need those of every title, long after each video was written.
 * ReportProgress turns a step's own progress into the overall percent and message given to the
 * callback.
 */
#include "build_context.h"

#include "build_progress_text.h"
#include "build_validate.h"
#include "file_access.h"
#include "menu_subpicture.h"
#include "output_cleanup.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

// A negative result or a cancel ends the build at once.
bool Stop(int32_t result) { return result != kOk; }

// A menu whose video is missing counts as absent here, whereas Validate refuses it when the build
// comes through RunBuild.
bool HasMenu(const CDVDMenu& menu) { return menu.id > 0 && FileExists(menu.videoFile); }

std::unique_ptr<CVobSource> SourceFor(const std::u16string& file) {
  auto source = std::make_unique<CVobSource>();
  source->fileName = file;
  return source;
}

int32_t WriteMenu(CVobSource& source, const std::u16string& folder, VobKind kind, int32_t titleIndex,
                  const CDVDMenu& menu) {
  // The buttons' subpicture packs and their commands for the highlight.
  MenuSubpicture subpicture;
  if (const int32_t made = MakeMenuSubpicture(menu.buttonCount, menu.buttons.data(), &menu.schemes, &subpicture);
      made != kOk) {
    return made;
  }
  return source.WriteVob(folder, kind, titleIndex, menu.buttonCount, menu.buttons.data(), &menu.schemes,
                         &subpicture);
}

}  // namespace

// These members are defined here because the header only forward-declares CVobSource, and
// unique_ptr needs the complete type to delete it.
TitleSources::TitleSources() = default;
TitleSources::~TitleSources() = default;
TitleSources::TitleSources(TitleSources&&) noexcept = default;
TitleSources& TitleSources::operator=(TitleSources&&) noexcept = default;

// The settings are only pointed to, so they must outlive the builder.
CDVDBuilder::CDVDBuilder(const CDVDSettings* settings) : m_settings(settings) {}

CDVDBuilder::~CDVDBuilder() = default;

// BuildAll assigns a menu source only when the menu exists, so without this a repeated build would
// still see a menu source left from the previous run.
void CDVDBuilder::FreeAll() {
  m_mainMenu.reset();
  for (TitleSources& title : m_titles) {
    title.menu.reset();
    title.movie.reset();
  }
  for (CIfoImage& image : m_titleSetImages) {
    image.Free();
  }
  m_managerImage.Free();
}

int32_t CDVDBuilder::RunBuild(DVDB_ProgressCallback callback) {
  if (m_settings == nullptr) {
    return kErrNoSettings;
  }
  if (const int32_t result = Validate(*m_settings); result != kOk) {
    return result;
  }
  if (const int32_t result = ValidateButtonFrames(*m_settings); result != kOk) {
    return result;
  }
  // Cleaning comes after both validations, so a refused model leaves the output folder untouched.
  if (const int32_t result = CleanOutputFolder(*m_settings); result != kOk) {
    return result;
  }
  m_callback = callback;
  return BuildAll();
}

int32_t CDVDBuilder::BuildAll() {
  FreeAll();
  // RunBuild has already ruled out null settings; a direct call to BuildAll must guarantee that
  // itself.
  const CDVDSettings& settings = *m_settings;
  const std::u16string& folder = settings.outputDir;
  const int32_t titleCount = settings.titleCount;

  // Whether a menu exists is decided here once; both information writers follow it.
  if (HasMenu(settings.mainMenu)) {
    m_mainMenu = SourceFor(settings.mainMenu.videoFile);
  }
  for (int32_t i = 0; i < titleCount; ++i) {
    const CDVDTitle& title = settings.Title(i + 1);
    if (HasMenu(title.menu)) {
      m_titles[static_cast<size_t>(i)].menu = SourceFor(title.menu.videoFile);
    }
    m_titles[static_cast<size_t>(i)].movie = SourceFor(title.movieFile);
  }

  int32_t result = kOk;
  if (m_mainMenu) {
    // A menu is analysed as one chapter without start times. Each assignment keeps the code for
    // the return, and the short-circuit skips writing when analysis fails or is cancelled.
    if (Stop(result = m_mainMenu->Analyze(1, nullptr, VobKind::kMainMenu, 0)) ||
        Stop(result = WriteMenu(*m_mainMenu, folder, VobKind::kMainMenu, 0, settings.mainMenu))) {
      return result;
    }
  }
  for (int32_t i = 0; i < titleCount; ++i) {
    const CDVDTitle& title = settings.Title(i + 1);
    TitleSources& sources = m_titles[static_cast<size_t>(i)];
    if (sources.menu) {
      if (Stop(result = sources.menu->Analyze(1, nullptr, VobKind::kTitleMenu, i)) ||
          Stop(result = WriteMenu(*sources.menu, folder, VobKind::kTitleMenu, i, title.menu))) {
        return result;
      }
    }
    sources.movie->CopyWhileAnalysing(folder);
    if (Stop(result = sources.movie->Analyze(title.chapterCount, title.startTimes.data(), VobKind::kMovie, i)) ||
        Stop(result = sources.movie->WriteVob(folder, VobKind::kMovie, i, 0, nullptr, nullptr, nullptr))) {
      return result;
    }
  }
  // This loop waits until every video is written, and the manager file comes after it because
  // WriteVmgIfo is handed all the title-set images.
  for (int32_t i = 0; i < titleCount; ++i) {
    const TitleSources& sources = m_titles[static_cast<size_t>(i)];
    if (Stop(result = m_titleSetImages[static_cast<size_t>(i)].WriteVtsIfo(
                 folder, settings.Title(i + 1), i, sources.menu.get(), *sources.movie))) {
      return result;
    }
  }
  return m_managerImage.WriteVmgIfo(folder, &settings, m_mainMenu.get(), m_titles.data(), m_titleSetImages.data());
}

int CDVDBuilder::ReportProgress(int phase, double stepPercent, int titleIndex) {
  const int titleCount = m_settings ? m_settings->titleCount : 0;
  // Keeping the text in a member makes the pointer passed to the callback outlive the call, but
  // the next report replaces it. It is updated even without a callback, so Message() stays
  // current.
  m_message = ProgressMessage(phase, titleIndex);
  if (m_callback == nullptr) {
    return 0;
  }
  return m_callback(OverallPercent(phase, stepPercent, titleIndex, titleCount), stepPercent, m_message.c_str());
}

}  // namespace ostrevane
