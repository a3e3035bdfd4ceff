#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

// The control's view of the authoring engine: the operations it uses, in the
// engine's own names and results, so the member logic can run against a
// scripted engine as well as the real library.

namespace morvecast {

// 16 colours, 0x00BBGGRR each, as the engine exchanges its palette.
struct MenuPalette {
  std::array<std::uint32_t, 16> colors{};
  bool operator==(const MenuPalette&) const = default;
};

// One button colour scheme: colour indices of pixel values 0 to 3, then
// their contrasts.
struct ButtonScheme {
  std::array<std::uint8_t, 4> colorIndex{};
  std::array<std::uint8_t, 4> contrast{};
  bool operator==(const ButtonScheme&) const = default;
};

// Normal, selected, activated.
struct ButtonSchemes {
  ButtonScheme normal, selected, activated;
  bool operator==(const ButtonSchemes&) const = default;
};

// Overall percent, step percent, message; a non-zero answer cancels.
using BuildProgressFn = int (*)(double overallPercent, double stepPercent, const char16_t* message);

class AuthoringEngine {
 public:
  virtual ~AuthoringEngine() = default;

  virtual void Init() = 0;
  virtual int SetOutputDir(const QString& folder) = 0;
  virtual int SetAutoNextTitle(int flag) = 0;
  virtual int AddTitle(const QString& movie, int chapterCount, const float* startTimes) = 0;
  virtual int SetTitle(int title, const QString& movie, int chapterCount, const float* startTimes) = 0;
  virtual int DeleteTitle(int title) = 0;
  virtual int GetTitleCount() = 0;
  virtual QString GetMovieFileName(int title) = 0;
  virtual int AddMainMenu(const QString& video) = 0;
  virtual int GetMenuID(int isMain, int title) = 0;
  // `mask` empty: a rectangle button.
  virtual int AddMenuBtn(int menuId, std::uint16_t left, std::uint16_t top, std::uint16_t right,
                         std::uint16_t bottom, std::uint32_t action, std::uint32_t value, const QString& mask) = 0;
  virtual int GetButtonCount(int menuId) = 0;
  virtual int DeleteButton(int menuId, int button) = 0;
  virtual int GetPalette(int menuId, MenuPalette* palette, ButtonSchemes* schemes) = 0;
  virtual int SetMenuColors(int menuId, const MenuPalette* palette, const ButtonSchemes* schemes) = 0;
  virtual int Build(BuildProgressFn progress) = 0;
};

}  // namespace morvecast
