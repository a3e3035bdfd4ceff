/*
 * Implements the engine interface by forwarding each call to api_ and passing its result codes
 * back unchanged. The work lies in the conversions: strings become UTF-16 pointers, and palettes
 * and button schemes are copied between the control's types and the engine's structs. Constructor
 * and destructor share a count of living engines that decides when the message notifier is set and
 * removed.
 */
#include "tolvaring_engine.h"

#include <QMessageBox>
#include <algorithm>

namespace morvecast {

namespace {

// The pointer reaches into the QString's own buffer, so it is good only while that string lives
// unchanged. The callers here hold the string by reference for the whole engine call.
const char16_t* wide(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// The engine's OK-only message, shown modal; the build waits for it.
void showEngineMessage(const char16_t* text, void*) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("morvecast"), QString::fromUtf16(text), QMessageBox::Ok);
  box.exec();
}

// The notifier points into this library, so it is installed only while an
// engine of ours exists and removed before the library can be unloaded.
int g_engines = 0;

ColorScheme toEngine(const ButtonScheme& scheme) {
  ColorScheme out;
  std::copy(scheme.colorIndex.begin(), scheme.colorIndex.end(), out.ColorIndex);
  std::copy(scheme.contrast.begin(), scheme.contrast.end(), out.Contrast);
  return out;
}

// The source arrays set the copy length, so they must not be longer than the four entries of
// ButtonScheme.
ButtonScheme fromEngine(const ColorScheme& scheme) {
  ButtonScheme out;
  std::copy(std::begin(scheme.ColorIndex), std::end(scheme.ColorIndex), out.colorIndex.begin());
  std::copy(std::begin(scheme.Contrast), std::end(scheme.Contrast), out.contrast.begin());
  return out;
}

}  // namespace

TolvaringEngine::TolvaringEngine() {
  // The old count is tested: only the step from 0 to 1 installs the notifier, and further engines
  // share it.
  if (g_engines++ == 0) CTolvaringAPI::SetNotifier(&showEngineMessage, nullptr);
}

TolvaringEngine::~TolvaringEngine() {
  // The new count is tested, so with two engines alive the first to go leaves the notifier in
  // place for the other.
  if (--g_engines == 0) CTolvaringAPI::SetNotifier(nullptr, nullptr);
}

void TolvaringEngine::Init() { api_.Init(); }
int TolvaringEngine::SetOutputDir(const QString& folder) { return api_.SetOutputDir(wide(folder)); }
int TolvaringEngine::SetAutoNextTitle(int flag) { return api_.SetAutoNextTitle(flag); }

int TolvaringEngine::AddTitle(const QString& movie, int chapterCount, const float* startTimes) {
  return api_.AddTitle(wide(movie), chapterCount, startTimes);
}

int TolvaringEngine::SetTitle(int title, const QString& movie, int chapterCount, const float* startTimes) {
  return api_.SetTitle(title, wide(movie), chapterCount, startTimes);
}

int TolvaringEngine::DeleteTitle(int title) { return api_.DeleteTitle(title); }
int TolvaringEngine::GetTitleCount() { return api_.GetTitleCount(); }

QString TolvaringEngine::GetMovieFileName(int title) {
  const char16_t* name = api_.GetMovieFileName(title);
  // A null name from the engine becomes a null QString instead of being read.
  return name ? QString::fromUtf16(name) : QString();
}

int TolvaringEngine::AddMainMenu(const QString& video) { return api_.AddMainMenu(wide(video)); }
int TolvaringEngine::GetMenuID(int isMain, int title) { return api_.GetMenuID(isMain, title); }

int TolvaringEngine::AddMenuBtn(int menuId, std::uint16_t left, std::uint16_t top, std::uint16_t right,
                                std::uint16_t bottom, std::uint32_t action, std::uint32_t value,
                                const QString& mask) {
  // An empty QString still yields a non-null pointer from utf16(), so the rectangle case has to be
  // turned into nullptr explicitly.
  return api_.AddMenuBtn(menuId, left, top, right, bottom, action, value, mask.isEmpty() ? nullptr : wide(mask));
}

int TolvaringEngine::GetButtonCount(int menuId) { return api_.GetButtonCount(menuId); }
int TolvaringEngine::DeleteButton(int menuId, int button) { return api_.DeleteButton(menuId, button); }

int TolvaringEngine::GetPalette(int menuId, MenuPalette* palette, ButtonSchemes* schemes) {
  DVDB_ColorPalette enginePalette;
  BtnClrSchemes engineSchemes;
  const int result = api_.GetPalette(menuId, &enginePalette, &engineSchemes);
  // On failure the caller's structs stay untouched, so the control keeps the colours it had.
  // Either output pointer may be null when only the other part is wanted.
  if (result < 0) return result;
  if (palette) std::copy(std::begin(enginePalette.Color), std::end(enginePalette.Color), palette->colors.begin());
  if (schemes)
    *schemes = {fromEngine(engineSchemes.Normal), fromEngine(engineSchemes.Selected),
                fromEngine(engineSchemes.Activated)};
  return result;
}

int TolvaringEngine::SetMenuColors(int menuId, const MenuPalette* palette, const ButtonSchemes* schemes) {
  DVDB_ColorPalette enginePalette;
  BtnClrSchemes engineSchemes;
  if (palette) std::copy(palette->colors.begin(), palette->colors.end(), enginePalette.Color);
  if (schemes) {
    engineSchemes.Normal = toEngine(schemes->normal);
    engineSchemes.Selected = toEngine(schemes->selected);
    engineSchemes.Activated = toEngine(schemes->activated);
  }
  // A null argument reaches the engine as null, not as the address of an unfilled local struct.
  return api_.SetMenuColors(menuId, palette ? &enginePalette : nullptr, schemes ? &engineSchemes : nullptr);
}

int TolvaringEngine::Build(BuildProgressFn progress) { return api_.Build(progress); }

}  // namespace morvecast
