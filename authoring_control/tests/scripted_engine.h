/*
 * Stands in for the authoring engine in the tests by keeping titles, one main menu and its
 * settings in plain public members. Calls check their input first and return a negative code
 * without changing those members, so a test can read the state directly after a refusal. Titles
 * and buttons are addressed from 1, and the menu exists only after AddMainMenu has succeeded.
 * Build checks the folder and the titles, then plays the progress script to the callback and
 * returns the scripted answer. Several calls also leave a line in the log, which tests search for
 * what was or was not passed on.
 */
#pragma once

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "authoring_engine.h"

// An in-memory engine with the checks the control relies on, answering as
// the real one does; Build reports a scripted series of progress values
// instead of writing files.
class ScriptedEngine : public morvecast::AuthoringEngine {
 public:
  struct Title {
    QString movie;
    // The first chapter is at 0.0 in every title that makeTitle builds.
    std::vector<double> starts{0.0};
  };
  struct Button {
    int left, top, right, bottom;
    std::uint32_t action, value;
    QString mask;
  };

  // What the test reads back.
  QList<Title> titles;
  // 0 means that no menu exists; 1 is the single id a menu can have.
  int mainMenuId = 0;
  QList<Button> buttons;
  morvecast::MenuPalette palette;
  morvecast::ButtonSchemes schemes;
  QString outputDir;
  int autoNext = 1;
  int buildCalls = 0;
  QStringList calls;

  // The script: progress reports (overall, step) and the final answer.
  std::vector<std::pair<double, double>> progress{{0.0, 0.0}, {50.0, 100.0}, {100.0, 100.0}};
  // Returned when the whole progress series has run without the callback stopping it.
  int buildAnswer = 0;

  ScriptedEngine() { Init(); }

  static morvecast::ButtonSchemes defaultSchemes() {
    return {{{0, 7, 5, 2}, {0, 15, 0, 15}}, {{0, 8, 5, 4}, {0, 15, 15, 15}}, {{0, 9, 5, 4}, {0, 15, 15, 15}}};
  }

  // Resets the disc state but not the script, the log or the build counter, so a test's set-up
  // survives a ClearAll.
  void Init() override {
    calls << "Init";
    titles.clear();
    resetMenu();
    outputDir.clear();
    autoNext = 1;
  }
  int SetOutputDir(const QString& folder) override {
    calls << "SetOutputDir";
    // A refused folder leaves the earlier one in place.
    if (!QFileInfo::exists(folder)) return -4002;
    outputDir = folder;
    return 0;
  }
  int SetAutoNextTitle(int flag) override {
    calls << QStringLiteral("SetAutoNextTitle %1").arg(flag);
    autoNext = flag;
    return 0;
  }
  int AddTitle(const QString& movie, int n, const float* starts) override {
    calls << "AddTitle";
    // The title itself is checked before the room for it, so a missing movie gives -4003 even when
    // 99 titles are stored.
    if (const int refused = checkTitle(movie, n, starts)) return refused;
    if (titles.size() == 99) return -2010;
    titles.append(makeTitle(movie, n, starts));
    return static_cast<int>(titles.size());
  }
  int SetTitle(int t, const QString& movie, int n, const float* starts) override {
    calls << QStringLiteral("SetTitle %1 %2").arg(t).arg(n);
    if (t < 1 || t > titles.size()) return -2011;
    if (const int refused = checkTitle(movie, n, starts)) return refused;
    titles[t - 1] = makeTitle(movie, n, starts);
    return 0;
  }
  int DeleteTitle(int t) override {
    if (t < 1 || t > titles.size()) return -2011;
    titles.removeAt(t - 1);
    return 0;
  }
  int GetTitleCount() override { return static_cast<int>(titles.size()); }
  QString GetMovieFileName(int t) override { return t >= 1 && t <= titles.size() ? titles[t - 1].movie : QString(); }
  int AddMainMenu(const QString& video) override {
    if (!QFileInfo::exists(video)) return -4003;
    // A new menu starts without buttons and with default colours. A missing video returns earlier
    // and leaves the old menu as it was.
    resetMenu();
    mainMenuId = 1;
    return 1;
  }
  int GetMenuID(int isMain, int title) override {
    if (isMain) return mainMenuId;
    // Titles have no menus here: an existing title answers 0, an unknown one an error.
    return title >= 1 && title <= titles.size() ? 0 : -2011;
  }
  int AddMenuBtn(int menuId, std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
                 std::uint32_t action, std::uint32_t value, const QString& mask) override {
    if (menuId != 1 || mainMenuId != 1) return -2018;
    if (buttons.size() == 32) return -2013;
    if (top < 40 || top > 534 || left < 40 || left > 678) return -2012;
    // A button with a mask skips the checks on its right and bottom edges; left and top are
    // checked for both kinds.
    if (mask.isEmpty() && (bottom < 41 || bottom > 535 || right < 41 || right > 679 || right <= left ||
                           bottom <= top))
      return -2012;
    buttons.append({left, top, right, bottom, action, value, mask});
    // The result counts from 0, unlike the number DeleteButton takes, so 0 is success and only a
    // negative value is a refusal.
    return static_cast<int>(buttons.size()) - 1;
  }
  int GetButtonCount(int menuId) override { return menuId == 1 && mainMenuId == 1 ? int(buttons.size()) : 0; }
  int DeleteButton(int menuId, int b) override {
    if (menuId != 1 || mainMenuId != 1) return -2018;
    if (b < 1 || b > buttons.size()) return -2013;
    buttons.removeAt(b - 1);
    return 0;
  }
  int GetPalette(int menuId, morvecast::MenuPalette* p, morvecast::ButtonSchemes* s) override {
    if (menuId != 1 || mainMenuId != 1) return -2018;
    *p = palette;
    *s = schemes;
    return 0;
  }
  int SetMenuColors(int menuId, const morvecast::MenuPalette* p, const morvecast::ButtonSchemes* s) override {
    calls << QStringLiteral("SetMenuColors %1").arg(menuId);
    if (menuId != 1 || mainMenuId != 1) return -2018;
    // A null pointer leaves that half unchanged, so colours can be set without the palette.
    if (p) palette = *p;
    if (s) schemes = *s;
    return 0;
  }
  int Build(morvecast::BuildProgressFn callback) override {
    calls << "Build";
    ++buildCalls;
    // The order decides the code when several things are wrong: folder, then titles, then each
    // movie file. After Init the folder is empty and this check fails.
    if (!QFileInfo::exists(outputDir)) return -2022;
    if (titles.isEmpty()) return -2001;
    for (const Title& title : titles)
      if (!QFileInfo::exists(title.movie)) return -2004;
    for (const auto& [overall, step] : progress)
      if (callback && callback(overall, step, u"step") != 0) return 1;
    return buildAnswer;
  }

 private:
  void resetMenu() {
    mainMenuId = 0;
    buttons.clear();
    palette = {};
    palette.colors[1] = 0xFFFFFF;
    schemes = defaultSchemes();
  }
  static int checkTitle(const QString& movie, int n, const float* starts) {
    // A null list is fine for a single chapter, as the loop below then reads nothing.
    if (!starts && n > 1) return -2006;
    if (!QFileInfo::exists(movie)) return -4003;
    if (n <= 0) return -2008;
    if (n > 99) return -2021;
    // Neighbours must be at least 2.0 apart: 0 and 2 pass, 0 and 1 give -2009. Times out of order
    // fail too, as their difference is negative.
    for (int i = 1; i < n; ++i)
      if (starts[i] - starts[i - 1] < 2.0f) return -2009;
    return 0;
  }
  static Title makeTitle(const QString& movie, int n, const float* starts) {
    Title title{movie, {0.0}};
    // Entry 0 is skipped, so whatever first time the caller passes becomes 0.0.
    for (int i = 1; i < n; ++i) title.starts.push_back(starts[i]);
    return title;
  }
};
