#pragma once
// Public interface of the DVD-Video authoring engine (libostrevane.so).
//
// A caller describes a disc through CTolvaringAPI (titles with chapter start
// times, a main menu and title menus with buttons and colours, the output
// folder, the auto-next flag) and then builds the VIDEO_TS folder with Build.
//
// Strings are UTF-16 (char16_t), owned by the caller and copied into the model.
// Buffer lengths count UTF-16 units. Results are 32-bit: 0 or positive on
// success, negative error codes (ostrevane/error_codes.h) on failure.
// Colours cross the interface as 0x00BBGGRR values (red in the low byte).

#include <cstdint>

#include "ostrevane/error_codes.h"

#define OSTREVANE_API __attribute__((visibility("default")))

// 16 colours, one per palette index; the high byte is ignored on input and 0 on output.
struct OSTREVANE_API DVDB_ColorPalette {
  DVDB_ColorPalette() = default;
  DVDB_ColorPalette(const DVDB_ColorPalette&) = default;
  DVDB_ColorPalette& operator=(const DVDB_ColorPalette& other);

  uint32_t Color[16] = {};
};

// Subpicture pixel values 0 (background), 1 (pattern), 2 (emphasis 1) and
// 3 (emphasis 2): the palette index (0 to 15) and contrast (0 transparent to
// 15 opaque) of each.
struct OSTREVANE_API ColorScheme {
  ColorScheme() = default;
  ColorScheme(const ColorScheme&) = default;
  ColorScheme& operator=(const ColorScheme& other);

  uint8_t ColorIndex[4] = {};
  uint8_t Contrast[4] = {};
};

// The button colours of a menu in its three states.
struct OSTREVANE_API BtnClrSchemes {
  BtnClrSchemes() = default;
  BtnClrSchemes(const BtnClrSchemes&) = default;
  BtnClrSchemes& operator=(const BtnClrSchemes& other);

  ColorScheme Normal;
  ColorScheme Selected;
  ColorScheme Activated;
};

static_assert(sizeof(DVDB_ColorPalette) == 64);
static_assert(sizeof(ColorScheme) == 8);
static_assert(sizeof(BtnClrSchemes) == 24);

// Progress of a build: overall percent (0 to 100), the current step's percent
// and a message valid only during the call. A non-zero answer cancels the build.
typedef int (*DVDB_ProgressCallback)(double overallPercent, double stepPercent,
                                     const char16_t* message);

// Shown where the engine needs the user to acknowledge a message during a build
// (an OK-only message box); the build waits until it returns. Process-wide.
typedef void (*DVDB_Notifier)(const char16_t* text, void* context);

namespace ostrevane {
class CDVDSettings;
}

class OSTREVANE_API CTolvaringAPI {
 public:
  CTolvaringAPI();
  ~CTolvaringAPI();
  CTolvaringAPI(const CTolvaringAPI&) = delete;
  CTolvaringAPI& operator=(const CTolvaringAPI&) = delete;

  // Model: titles, chapters, output folder, auto-next.
  void Init();
  int32_t SetOutputDir(const char16_t* folder);
  const char16_t* GetOutputDir() const;  // valid until the model changes
  int32_t SetAutoNextTitle(int32_t flag);
  int32_t IsAutoNextTitle() const;
  // startTimes: chapterCount values in seconds; may be null when chapterCount is 1.
  int32_t AddTitle(const char16_t* movieFile, int32_t chapterCount, const float* startTimes);
  int32_t SetTitle(int32_t title, const char16_t* movieFile, int32_t chapterCount,
                   const float* startTimes);
  int32_t DeleteTitle(int32_t title);
  int32_t GetTitleCount() const;
  const char16_t* GetMovieFileName(int32_t title) const;  // empty string for no such title
  int32_t GetChapterCount(int32_t title) const;
  double GetChapterStartTime(int32_t title, int32_t chapter) const;
  int32_t SetChapterStartTime(int32_t title, int32_t chapter, float seconds);

  // Menus: identifier 1 is the main menu, title * 1000 + 1 the menu of a title.
  int32_t AddMainMenu(const char16_t* videoFile);
  int32_t AddTitleMenu(int32_t title, const char16_t* videoFile);
  int32_t SetMenuFile(int32_t menuId, const char16_t* videoFile);
  const char16_t* GetMenuFileName(int32_t menuId) const;  // null when no such menu
  int32_t GetMenuID(int32_t isMain, int32_t title) const;
  int32_t DeleteMenu(int32_t menuId);

  // Buttons. action: 1 jump to the menu of title actionValue, 2 play chapter
  // actionValue, 3 jump to the main menu, anything else no command. maskFile
  // (may be null) names a 24-bit bitmap below 600 x 400 drawn at left, top.
  int32_t AddMenuBtn(int32_t menuId, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom,
                     uint32_t action, uint32_t actionValue, const char16_t* maskFile);
  int32_t SetMenuBtn(int32_t menuId, int32_t button, uint16_t left, uint16_t top, uint16_t right,
                     uint16_t bottom, uint32_t action, uint32_t actionValue,
                     const char16_t* maskFile);
  // Out pointers may be null. maskFileLength counts UTF-16 units including the
  // terminating zero; a rectangle button receives an empty string.
  int32_t GetButton(int32_t menuId, int32_t button, int32_t* left, int32_t* top, int32_t* right,
                    int32_t* bottom, int32_t* action, int32_t* actionValue, int32_t* isMask,
                    char16_t* maskFile, int32_t maskFileLength) const;
  int32_t GetButtonCount(int32_t menuId) const;
  int32_t DeleteButton(int32_t menuId, int32_t button);

  // Colours. Numbers of palette entries, colours and contrasts run from 1 to 16;
  // state 1 normal, 2 selected, 3 activated; pixel 1 to 4 (background, pattern,
  // emphasis 1, emphasis 2). Null pointers leave that part alone.
  int32_t SetMenuColors(int32_t menuId, const DVDB_ColorPalette* palette,
                        const BtnClrSchemes* schemes);
  int32_t SetMenuPalColor(int32_t menuId, int32_t paletteNumber, uint32_t color);
  int32_t SetMenuBtnClrCode(int32_t menuId, int32_t button, int32_t state, int32_t pixel,
                            int32_t color, int32_t contrast);
  int32_t GetPalette(int32_t menuId, DVDB_ColorPalette* palette, BtnClrSchemes* schemes) const;

  // The text of a result code, completed with the file and title of the last
  // failing check; cut to length - 1 units and zero-terminated.
  static int32_t GetErrText(int32_t code, char16_t* buffer, int32_t length);

  // Writes the VIDEO_TS folder. 0 done, 1 cancelled by the callback (may be
  // null), negative on failure. One build per process at a time.
  int32_t Build(DVDB_ProgressCallback callback);

  void* GetSettingData();

  // Installs the process-wide notifier; null restores the default (standard error).
  static void SetNotifier(DVDB_Notifier notifier, void* context);

 private:
  ostrevane::CDVDSettings* m_pSettings;  // owned; null only when it could not be created
};
