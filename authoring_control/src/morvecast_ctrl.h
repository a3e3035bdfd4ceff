/*
 * Collects a disc project call by call and builds it on request. Titles, the menu, its buttons and
 * the output folder go to the engine at once; button colours, the auto-next flag and chapter times
 * wait in members until BuildDVDImage sends them, in that order, before it starts the build.
 * AddMainMenu has to come before the button calls, which need a menu id, and before
 * SetMainMenuButtonColor, since it reads the engine's palette and schemes over the members.
 */
#pragma once

#include <QList>
#include <QString>
#include <array>
#include <memory>

#include "authoring_engine.h"
#include "title_chapter.h"
#include "vantiro/automation/automation_control.h"

// The authoring control: collects titles, chapter times, a main menu with
// buttons and colours, the output folder and the auto-next flag, and builds
// the VIDEO_TS folder synchronously over its one engine object. Clients call
// it by name; its events are signals fired from inside the calls.
class CmorvecastCtrl : public vantiro::automation::AutomationControl {
  Q_OBJECT
  // Type library.
  Q_CLASSINFO("TypeLibrary", "morvecastLib")
  Q_CLASSINFO("TypeLibraryID", "{8e3a1d52-41c7-4b6e-9f0a-2c7d5e913b40}")
  Q_CLASSINFO("TypeLibraryVersion", "1.0")
  Q_CLASSINFO("TypeLibraryHelp", "Morvecast ActiveX Control")
  Q_CLASSINFO("HelpFile", "morvecast.hlp")  // no help viewer here: data only
  Q_CLASSINFO("CoClass", "morvecast")
  Q_CLASSINFO("CoClassHelp", "morvecast Control")
  Q_CLASSINFO("InterfaceName", "_Dmorvecast")
  Q_CLASSINFO("InterfaceID", "{8e3a1d52-41c7-4b6e-9f0a-2c7d5e913b42}")
  Q_CLASSINFO("InterfaceHelp", "Dispatch interface for morvecast Control")
  Q_CLASSINFO("EventsName", "_DmorvecastEvents")
  Q_CLASSINFO("EventsID", "{8e3a1d52-41c7-4b6e-9f0a-2c7d5e913b43}")
  Q_CLASSINFO("EventsHelp", "Event interface for morvecast Control")
  // Class registration.
  Q_CLASSINFO("ClassID", "{8e3a1d52-41c7-4b6e-9f0a-2c7d5e913b41}")
  Q_CLASSINFO("ProgID", "MORVECAST.morvecastCtrl.1")
  Q_CLASSINFO("TypeName", "Morvecast ActiveX Control")
  Q_CLASSINFO("Version", "1.0")
  Q_CLASSINFO("ThreadingModel", "Apartment")
  Q_CLASSINFO("ToolboxBitmap", "1")
  // Object status bits and "not insertable" mean nothing to a Qt container: data only.
  Q_CLASSINFO("MiscStatus", "0x20591")
  Q_CLASSINFO("Insertable", "false")
  Q_CLASSINFO("PropertyPage", "{8e3a1d52-41c7-4b6e-9f0a-2c7d5e913b44}")
  // Members.
  Q_CLASSINFO("DispId:AddMainMenu", "2")
  Q_CLASSINFO("DispId:AddTitle", "3")
  Q_CLASSINFO("DispId:OutputDir", "4")
  Q_CLASSINFO("DispId:AddMainMenuButton", "5")
  Q_CLASSINFO("DispId:SetMainMenuButtonColor", "6")
  Q_CLASSINFO("DispId:EnableAutoNextTitle", "7")
  Q_CLASSINFO("DispId:GetTitleCount", "8")
  Q_CLASSINFO("DispId:RemoveTitle", "9")
  Q_CLASSINFO("DispId:ClearAll", "10")
  Q_CLASSINFO("DispId:GetMainMenuButtonCount", "11")
  Q_CLASSINFO("DispId:RemoveMainMenuButton", "12")
  Q_CLASSINFO("DispId:RemoveAllTitleChapter", "16")
  Q_CLASSINFO("DispId:AddTitleChapter", "17")
  Q_CLASSINFO("DispId:AddMainMenuBitmapButton", "18")
  Q_CLASSINFO("DispId:BuildDVDImage", "19")
  Q_CLASSINFO("DispId:AboutBox", "-552")
  Q_CLASSINFO("Help:AddMainMenu", "method AddMainMenu")
  Q_CLASSINFO("Help:AddTitle", "method AddTitle")
  Q_CLASSINFO("Help:OutputDir", "property OutputDir")
  Q_CLASSINFO("Help:AddMainMenuButton", "method AddMainMenuButton")
  Q_CLASSINFO("Help:SetMainMenuButtonColor", "method SetMainMenuButtonColor")
  Q_CLASSINFO("Help:EnableAutoNextTitle", "property EnableAutoNextTitle")
  Q_CLASSINFO("Help:GetTitleCount", "method GetTitleCount")
  Q_CLASSINFO("Help:RemoveTitle", "method RemoveTitle")
  Q_CLASSINFO("Help:ClearAll", "method ClearAll")
  Q_CLASSINFO("Help:GetMainMenuButtonCount", "method GetMainMenuButtonCount")
  Q_CLASSINFO("Help:RemoveMainMenuButton", "method RemoveMainMenuButton")
  Q_CLASSINFO("Help:RemoveAllTitleChapter", "method RemoveAllTitleChapter")
  Q_CLASSINFO("Help:AddTitleChapter", "method AddTitleChapter")
  Q_CLASSINFO("Help:AddMainMenuBitmapButton", "method AddMainMenuBitmapButton")
  Q_CLASSINFO("Help:BuildDVDImage", "method BuildDVDImage")
  // Events.
  Q_CLASSINFO("EventDispId:TotalProcessing", "1")
  Q_CLASSINFO("EventDispId:OnCompleted", "2")

  Q_PROPERTY(QString OutputDir READ outputDir WRITE setOutputDir)
  Q_PROPERTY(bool EnableAutoNextTitle READ enableAutoNextTitle WRITE setEnableAutoNextTitle)

 public:
  // Title numbers start at 1 and slots at 0, so title 99 uses slot 98; AddTitleChapter answers -1
  // outside 1 to 99.
  static constexpr int kTitleSlots = 99;
  // Caps what is copied into a row: a list of 120 times fills 99 floats, while SetTitle is still
  // told 120.
  static constexpr int kTimesPerRow = 99;

  // Takes sole ownership of the engine, which must not be null because the methods call through it
  // unchecked.
  CmorvecastCtrl(std::unique_ptr<morvecast::AuthoringEngine> engine, QWidget* parent = nullptr);
  ~CmorvecastCtrl() override;

  Q_INVOKABLE bool AddMainMenu(const QString& strMPEGFile);
  Q_INVOKABLE bool AddTitle(const QString& strMPEGFile);
  Q_INVOKABLE bool AddMainMenuButton(int iLeft, int iTop, int iRight, int iBottom, short iJumpTitleNo);
  // Changes only schemes_; the engine gets the colours at the next build.
  Q_INVOKABLE bool SetMainMenuButtonColor(short iNormalBtnClrIndex, short iNormalBtnTransValue,
                                          short iSelectedBtnClrIndex, short iSelectedBtnTransValue,
                                          short iActiveBtnClrIndex, short iActiveBtnTransValue);
  Q_INVOKABLE short GetTitleCount();
  Q_INVOKABLE bool RemoveTitle(short iTitleIndex);
  // Call RemoveAllTitleChapter too when starting afresh, or the old times are applied to new
  // titles with the same numbers.
  Q_INVOKABLE void ClearAll();
  Q_INVOKABLE short GetMainMenuButtonCount();
  Q_INVOKABLE bool RemoveMainMenuButton(short iButtonIndex);
  Q_INVOKABLE void RemoveAllTitleChapter();
  // Appends in call order without sorting. A title needs at least two entries before the build
  // sends its list.
  Q_INVOKABLE int AddTitleChapter(short iTitleIndex, float fChapterStartTime);
  // Right and bottom come from the picture's size: 100 x 40 pixels at (50, 60) gives (150, 100).
  Q_INVOKABLE bool AddMainMenuBitmapButton(const QString& strBmpFile, int iLeft, int iTop, short iJumpTitleNo);
  // Answers 1 when built, -2 without titles, -1 when the engine's build fails, or the code for a
  // refused chapter list. Blocks until then.
  Q_INVOKABLE int BuildDVDImage();
  Q_INVOKABLE void AboutBox();

  QString outputDir() const { return outputDir_; }
  void setOutputDir(const QString& folder);
  bool enableAutoNextTitle() const { return autoNext_; }
  void setEnableAutoNextTitle(bool enable);

  // The control whose BuildDVDImage runs, or null.
  static CmorvecastCtrl* currentControl();

  // The Properties verb: the property page in a modal dialog.
  void showPropertiesVerb();

  // Read access for the container and tests.
  const morvecast::MenuPalette& paletteCopy() const { return palette_; }
  const morvecast::ButtonSchemes& schemesCopy() const { return schemes_; }

 signals:
  // Step percent comes first and overall second, the reverse of the engine callback's order.
  void TotalProcessing(double iCurrentPos, double iOverallPos);
  void OnCompleted();

 protected:
  // Only the auto-next flag is saved; titles, chapters, colours and folder are not.
  void exchangeProperties(vantiro::automation::PropertyExchange& exchange) override;
  void onAmbientUserModeChanged() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Static because the engine takes a plain function pointer.
  static int BuildProgressCallback(double overallPercent, double stepPercent, const char16_t* message);
  int mainMenuId();
  // Stops at the first refused title and returns its negative code; titles already sent keep their
  // new chapters.
  int applyChapterLists();
  // Compares the size before resizing, so the resize event it causes does not start another.
  void keepRunTimeSize();

  std::unique_ptr<morvecast::AuthoringEngine> engine_;
  std::array<QList<CTitleChapter>, kTitleSlots> chapterLists_;
  // Rows are not cleared between builds; only the entries covered by the current list count.
  std::array<std::array<float, kTimesPerRow>, kTitleSlots> startTimeRows_{};
  morvecast::MenuPalette palette_;
  morvecast::ButtonSchemes schemes_;
  // Must match the default in exchangeProperties, also true.
  bool autoNext_ = true;
  QString outputDir_;
};
