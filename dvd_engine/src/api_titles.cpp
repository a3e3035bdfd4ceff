// CTolvaringAPI: construction, output folder, auto-next, titles and chapters.

#include <new>

#include "error_context.h"
#include "file_access.h"
#include "model.h"
#include "ostrevane/ostrevane.h"
#include "utf16.h"

using namespace ostrevane;

namespace {

// The checks AddTitle and SetTitle share, in their order.
int32_t CheckChapters(const char16_t* movieFile, int32_t chapterCount, const float* startTimes) {
  // Null is accepted for a single chapter, because the spacing loop below reads startTimes only
  // when chapterCount is 2 or more. Testing this first keeps that loop from indexing a null array.
  if (startTimes == nullptr && chapterCount > 1) {
    return kErrInvalidChapterStartTime;
  }
  const std::u16string movie = FromCaller(movieFile);
  if (!FileExists(movie)) {
    SetErrorFile(movie);
    return kErrFileMissing;
  }
  if (chapterCount <= 0) {
    return kErrInvalidChapterCount;
  }
  if (chapterCount > kMaxChapters) {
    return kErrTooManyChapters;
  }
  // The first element is compared too, although chapter 1 then starts at 0.0.
  for (int32_t i = 1; i < chapterCount; ++i) {
    // The difference is signed, so times that run backwards fail as well as chapters under two
    // seconds. Starts of 0, 10 and 11.5 fail at i = 2, where the gap is 1.5.
    if (startTimes[i] - startTimes[i - 1] < 2.0f) {
      return kErrChapterTooShort;
    }
  }
  return kOk;
}

// Relies on CheckChapters having passed, since neither the count nor the array is tested again.
// The caller's array counts from 0 and StartTime from 1, so chapter 2 takes startTimes[1], while
// startTimes[0] is never stored.
void StoreChapters(CDVDTitle& title, const char16_t* movieFile, int32_t chapterCount,
                   const float* startTimes) {
  title.movieFile = FromCaller(movieFile);
  title.StartTime(1) = 0.0;
  title.chapterCount = chapterCount;
  for (int32_t c = 2; c <= chapterCount; ++c) {
    title.StartTime(c) = static_cast<double>(startTimes[c - 1]);
  }
}

}  // namespace

// A failed allocation leaves m_pSettings null instead of throwing, so every method that
// dereferences it has to test it first.
CTolvaringAPI::CTolvaringAPI() : m_pSettings(new (std::nothrow) CDVDSettings) {}

CTolvaringAPI::~CTolvaringAPI() { delete m_pSettings; }

void CTolvaringAPI::Init() {
  if (m_pSettings) {
    m_pSettings->Init();
  }
}

int32_t CTolvaringAPI::SetOutputDir(const char16_t* folder) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  const std::u16string path = FromCaller(folder);
  if (!FileExists(path)) {
    SetErrorFile(path);
    return kErrDirectoryMissing;
  }
  m_pSettings->outputDir = path;
  return kOk;
}

const char16_t* CTolvaringAPI::GetOutputDir() const {
  // The pointer refers to the stored string's own buffer, so a caller must copy the text before
  // the next SetOutputDir or the destruction of this object.
  return m_pSettings ? m_pSettings->outputDir.c_str() : u"";
}

int32_t CTolvaringAPI::SetAutoNextTitle(int32_t flag) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  // The flag is stored unchanged; IsAutoNextTitle counts only values above 0 as on, so -1 reads
  // back as 0.
  m_pSettings->autoNext = flag;
  return kOk;
}

int32_t CTolvaringAPI::IsAutoNextTitle() const {
  return m_pSettings && m_pSettings->autoNext > 0 ? 1 : 0;
}

int32_t CTolvaringAPI::AddTitle(const char16_t* movieFile, int32_t chapterCount,
                                const float* startTimes) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  const int32_t checked = CheckChapters(movieFile, chapterCount, startTimes);
  if (checked != kOk) {
    return checked;
  }
  CDVDSettings& settings = *m_pSettings;
  if (settings.titleCount >= kMaxTitles) {
    return kErrTooManyTitles;
  }
  // titleCount is also the index of the first free slot. It grows only after the title is stored,
  // so a failed allocation leaves the count as it was. With two titles present, index 2 is filled
  // and title number 3 is returned.
  auto& slot = settings.titles[static_cast<size_t>(settings.titleCount)];
  slot.reset(new (std::nothrow) CDVDTitle);
  if (!slot) {
    return kErrOutOfMemory;
  }
  StoreChapters(*slot, movieFile, chapterCount, startTimes);
  return ++settings.titleCount;
}

int32_t CTolvaringAPI::SetTitle(int32_t title, const char16_t* movieFile, int32_t chapterCount,
                                const float* startTimes) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  if (!m_pSettings->HasTitle(title)) {
    return kErrInvalidTitleNumber;
  }
  const int32_t checked = CheckChapters(movieFile, chapterCount, startTimes);
  if (checked != kOk) {
    return checked;
  }
  // Reached only after every check has passed, so a refused call leaves the old title intact. Only
  // the movie and chapters are replaced; the title's menu is kept.
  StoreChapters(m_pSettings->Title(title), movieFile, chapterCount, startTimes);
  return kOk;
}

int32_t CTolvaringAPI::DeleteTitle(int32_t title) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  CDVDSettings& settings = *m_pSettings;
  if (!settings.HasTitle(title)) {
    return kErrInvalidTitleNumber;
  }
  // Title numbers start at 1 and slots at 0. Deleting title 2 of 4 empties slot 1, then moves slot
  // 2 to 1 and slot 3 to 2, so the titles stay contiguous and the last slot ends up empty.
  settings.titles[static_cast<size_t>(title - 1)].reset();
  for (int32_t t = title; t < settings.titleCount; ++t) {
    auto& moved = settings.titles[static_cast<size_t>(t)];
    // A menu's id is derived from its title's number, so it must change with the move. An id of 0
    // or less means no menu and is left alone.
    if (moved->menu.id > 0) {
      moved->menu.id = TitleMenuId(t);  // its new number is t
    }
    settings.titles[static_cast<size_t>(t - 1)] = std::move(moved);
  }
  --settings.titleCount;
  return kOk;
}

int32_t CTolvaringAPI::GetTitleCount() const { return m_pSettings ? m_pSettings->titleCount : 0; }

const char16_t* CTolvaringAPI::GetMovieFileName(int32_t title) const {
  if (!m_pSettings || !m_pSettings->HasTitle(title)) {
    return u"";
  }
  return m_pSettings->Title(title).movieFile.c_str();
}

int32_t CTolvaringAPI::GetChapterCount(int32_t title) const {
  if (!m_pSettings || !m_pSettings->HasTitle(title)) {
    return 0;
  }
  return m_pSettings->Title(title).chapterCount;
}

double CTolvaringAPI::GetChapterStartTime(int32_t title, int32_t chapter) const {
  if (!m_pSettings || !m_pSettings->HasTitle(title)) {
    // Errors share the return value with times, so a caller has to compare the result with the
    // error codes before using it as seconds.
    return static_cast<double>(kErrInvalidTitleNumber);
  }
  const CDVDTitle& t = m_pSettings->Title(title);
  if (chapter < 1 || chapter > t.chapterCount) {
    return static_cast<double>(kErrInvalidChapterNumber);
  }
  return t.StartTime(chapter);
}

int32_t CTolvaringAPI::SetChapterStartTime(int32_t title, int32_t chapter, float seconds) {
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  if (seconds < 0.0f) {
    return kErrInvalidChapterStartTime;
  }
  if (!m_pSettings->HasTitle(title)) {
    return kErrInvalidTitleNumber;
  }
  CDVDTitle& t = m_pSettings->Title(title);
  if (chapter < 1 || chapter > t.chapterCount) {
    return kErrInvalidChapterNumber;
  }
  // Neither the spacing to neighbouring chapters nor a zero start for chapter 1 is checked here.
  // Validate tests both before a build, so times may be out of order between calls.
  t.StartTime(chapter) = static_cast<double>(seconds);
  return kOk;
}

// Ownership stays with this object, whose destructor deletes the settings. The result is null when
// their allocation failed.
void* CTolvaringAPI::GetSettingData() { return m_pSettings; }
