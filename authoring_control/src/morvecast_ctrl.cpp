#include "morvecast_ctrl.h"

#include <QFileInfo>
#include <QImageReader>

#include "build_result.h"

namespace {

// Only one build runs in a process: the engine's progress callback has no
// context argument, so it reaches the building control through this.
CmorvecastCtrl* g_currentControl = nullptr;

// Engine button actions.
constexpr std::uint32_t kActionTitleMenu = 1;
constexpr std::uint32_t kActionMainMenu = 3;

bool fileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

std::uint32_t actionFor(short jumpTitle) { return jumpTitle == -1 ? kActionMainMenu : kActionTitleMenu; }

}  // namespace

CmorvecastCtrl::CmorvecastCtrl(std::unique_ptr<morvecast::AuthoringEngine> engine, QWidget* parent)
    : AutomationControl(parent), engine_(std::move(engine)) {
  resetState();
}

CmorvecastCtrl::~CmorvecastCtrl() {
  if (g_currentControl == this) g_currentControl = nullptr;
}

CmorvecastCtrl* CmorvecastCtrl::currentControl() { return g_currentControl; }

int CmorvecastCtrl::mainMenuId() { return engine_->GetMenuID(1, 0); }

bool CmorvecastCtrl::AddMainMenu(const QString& strMPEGFile) {
  if (!fileExists(strMPEGFile)) return false;
  engine_->AddMainMenu(strMPEGFile);
  engine_->GetPalette(mainMenuId(), &palette_, &schemes_);
  return true;
}

bool CmorvecastCtrl::AddTitle(const QString& strMPEGFile) {
  if (!fileExists(strMPEGFile)) return false;
  // The engine's answer is not examined: a 100th title is silently dropped.
  engine_->AddTitle(strMPEGFile, 1, nullptr);
  return true;
}

void CmorvecastCtrl::setOutputDir(const QString& folder) {
  setModifiedFlag();
  outputDir_ = folder;
  // A missing folder shows at build time.
  engine_->SetOutputDir(folder);
}

bool CmorvecastCtrl::AddMainMenuButton(int iLeft, int iTop, int iRight, int iBottom, short iJumpTitleNo) {
  const int menu = mainMenuId();
  if (menu <= 0) return false;
  return engine_->AddMenuBtn(menu, static_cast<std::uint16_t>(iLeft), static_cast<std::uint16_t>(iTop),
                             static_cast<std::uint16_t>(iRight), static_cast<std::uint16_t>(iBottom),
                             actionFor(iJumpTitleNo), static_cast<std::uint32_t>(iJumpTitleNo), QString()) >= 0;
}

bool CmorvecastCtrl::AddMainMenuBitmapButton(const QString& strBmpFile, int iLeft, int iTop, short iJumpTitleNo) {
  const int menu = mainMenuId();
  if (menu <= 0) return false;
  if (!fileExists(strBmpFile)) return false;
  // Only the size is wanted here; the engine reads the pixels at build time.
  const QSize size = QImageReader(strBmpFile).size();
  if (!size.isValid()) return false;
  if (size.width() >= 600 || size.height() >= 400) return false;
  return engine_->AddMenuBtn(menu, static_cast<std::uint16_t>(iLeft), static_cast<std::uint16_t>(iTop),
                             static_cast<std::uint16_t>(iLeft + size.width()),
                             static_cast<std::uint16_t>(iTop + size.height()), actionFor(iJumpTitleNo),
                             static_cast<std::uint32_t>(iJumpTitleNo), strBmpFile) >= 0;
}

bool CmorvecastCtrl::SetMainMenuButtonColor(short iNormalBtnClrIndex, short iNormalBtnTransValue,
                                            short iSelectedBtnClrIndex, short iSelectedBtnTransValue,
                                            short iActiveBtnClrIndex, short iActiveBtnTransValue) {
  // Pattern pixels (value 1) only; the low byte of each value, unchecked.
  const auto setPattern = [](morvecast::ButtonScheme& scheme, short colorIndex, short contrast) {
    scheme.colorIndex[1] = static_cast<std::uint8_t>(colorIndex & 0xFF);
    scheme.contrast[1] = static_cast<std::uint8_t>(contrast & 0xFF);
  };
  setPattern(schemes_.normal, iNormalBtnClrIndex, iNormalBtnTransValue);
  setPattern(schemes_.selected, iSelectedBtnClrIndex, iSelectedBtnTransValue);
  setPattern(schemes_.activated, iActiveBtnClrIndex, iActiveBtnTransValue);
  return true;
}

void CmorvecastCtrl::setEnableAutoNextTitle(bool enable) {
  setModifiedFlag();
  if (!ambientUserMode()) emit propertyChanged(7);
  autoNext_ = enable;
}

short CmorvecastCtrl::GetTitleCount() { return static_cast<short>(engine_->GetTitleCount()); }

bool CmorvecastCtrl::RemoveTitle(short iTitleIndex) {
  // The chapter lists stay with their numbers: list t keeps naming title t.
  return engine_->DeleteTitle(iTitleIndex) >= 0;
}

void CmorvecastCtrl::ClearAll() {
  // The engine forgets its model; the control keeps its chapter lists,
  // colours, flag and folder copy.
  engine_->Init();
}

short CmorvecastCtrl::GetMainMenuButtonCount() {
  const int menu = mainMenuId();
  if (menu <= 0) return 0;
  return static_cast<short>(engine_->GetButtonCount(menu));
}

bool CmorvecastCtrl::RemoveMainMenuButton(short iButtonIndex) {
  const int menu = mainMenuId();
  if (menu <= 0) return false;
  return engine_->DeleteButton(menu, iButtonIndex) >= 0;
}

void CmorvecastCtrl::RemoveAllTitleChapter() {
  for (auto& list : chapterLists_) list.clear();
}

int CmorvecastCtrl::AddTitleChapter(short iTitleIndex, float fChapterStartTime) {
  if (iTitleIndex < 1 || iTitleIndex > kTitleSlots) return -1;
  chapterLists_[iTitleIndex - 1].append(CTitleChapter{iTitleIndex, fChapterStartTime});
  return 1;
}

int CmorvecastCtrl::applyChapterLists() {
  for (int title = 1; title <= kTitleSlots; ++title) {
    const QList<CTitleChapter>& list = chapterLists_[title - 1];
    auto& row = startTimeRows_[title - 1];
    const int copied = static_cast<int>(qMin<qsizetype>(list.size(), kTimesPerRow));
    for (int i = 0; i < copied; ++i) row[i] = list[i].startTime;
    if (list.size() < 2) continue;  // the title keeps its single chapter
    // A count above 99 is refused by the engine before it reads the row.
    const int result = engine_->SetTitle(title, engine_->GetMovieFileName(title), static_cast<int>(list.size()),
                                         row.data());
    if (result < 0) return morvecast::buildResultOfSetTitle(result);
  }
  return 0;
}

int CmorvecastCtrl::BuildDVDImage() {
  g_currentControl = this;
  // Cleared on every way out, so no event can reach a control after its build.
  struct ClearCurrent {
    ~ClearCurrent() { g_currentControl = nullptr; }
  } clearCurrent;

  if (engine_->GetTitleCount() <= 0) return -2;
  engine_->SetMenuColors(mainMenuId(), &palette_, &schemes_);
  // 1 or 0: an automation true (-1) would read as off in the engine.
  engine_->SetAutoNextTitle(autoNext_ ? 1 : 0);
  if (const int refused = applyChapterLists(); refused < 0) return refused;
  if (engine_->Build(&CmorvecastCtrl::BuildProgressCallback) < 0) return -1;
  emit OnCompleted();
  return 1;
}

int CmorvecastCtrl::BuildProgressCallback(double overallPercent, double stepPercent, const char16_t*) {
  if (g_currentControl) emit g_currentControl->TotalProcessing(stepPercent, overallPercent);
  // Never cancels.
  return 0;
}
