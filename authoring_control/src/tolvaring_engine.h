/*
 * Puts the AuthoringEngine interface over a single engine object, so callers pass QString paths
 * and plain colour records. The state lives in that object: titles and menus are added first and
 * then named by number in the calls that read, change or delete them. Most answers are ints in the
 * engine's own codes, with negative values for refusals. Build comes last, once the titles and the
 * output folder are set.
 */
#pragma once

#include <ostrevane/ostrevane.h>

#include "authoring_engine.h"

namespace morvecast {

// The control's engine: one CTolvaringAPI, with QString and colour
// conversions. While any exists, the engine's notifier is a Qt message box.
class TolvaringEngine final : public AuthoringEngine {
 public:
  TolvaringEngine();
  ~TolvaringEngine() override;
  // One adapter stands for one engine session. With copying deleted, its titles and menus can't
  // end up split over two objects.
  TolvaringEngine(const TolvaringEngine&) = delete;
  TolvaringEngine& operator=(const TolvaringEngine&) = delete;

  void Init() override;
  int SetOutputDir(const QString& folder) override;
  int SetAutoNextTitle(int flag) override;
  int AddTitle(const QString& movie, int chapterCount, const float* startTimes) override;
  int SetTitle(int title, const QString& movie, int chapterCount, const float* startTimes) override;
  int DeleteTitle(int title) override;
  int GetTitleCount() override;
  QString GetMovieFileName(int title) override;
  int AddMainMenu(const QString& video) override;
  int GetMenuID(int isMain, int title) override;
  int AddMenuBtn(int menuId, std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                 std::uint32_t action, std::uint32_t value, const QString& mask) override;
  int GetButtonCount(int menuId) override;
  int DeleteButton(int menuId, int button) override;
  int GetPalette(int menuId, MenuPalette* palette, ButtonSchemes* schemes) override;
  // A null palette leaves the menu's colours as they were, so the button schemes can be changed
  // alone.
  int SetMenuColors(int menuId, const MenuPalette* palette, const ButtonSchemes* schemes) override;
  int Build(BuildProgressFn progress) override;

 private:
  CTolvaringAPI api_;
};

}  // namespace morvecast
