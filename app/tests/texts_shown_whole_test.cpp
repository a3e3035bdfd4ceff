// Every window of the program shows its texts whole at its default size with
// the platform's default font, its controls apart and within the user's reach:
// each project of the catalogue in the main window as a first start opens it,
// and each dialog the projects open. Each project keeps its controls whole and
// within reach in smaller main windows too, scrolled to where they lie beyond
// the project area's edge, with the font sizes desktops set as well; and its
// layout comes to rest: tiling it once more moves nothing.
#include "cut_texts.h"
#include "install_backends.h"
#include "misplaced_controls.h"
#include "register_forms.h"
#include "unsettled_layout.h"

#include "vantiro/core/drive_registry.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/shell/project_kinds.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <ostream>
#include <string>
#include <utility>

namespace {

using vantiro::app::testing::cutTexts;
using vantiro::app::testing::overlappingControls;
using vantiro::app::testing::squeezedControls;
using vantiro::app::testing::unreachableControls;
using vantiro::app::testing::unsettledControls;
namespace core = vantiro::core;
namespace forms = vantiro::forms;
namespace shell = vantiro::shell;

// What the user cannot read or reach in one window.
QStringList misplaced(QWidget* window) {
  return cutTexts(window) + overlappingControls(window) + unreachableControls(window) + squeezedControls(window);
}

void pumpEvents(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct OpenWindow {
  QString name;
  QString runMode;  // a project: the main window of a first start with this run mode
  QString dialog;   // a dialog, loaded and shown beside the main window
  QSize size = {};  // the main window's size when not the default
  int points = 0;   // the application font's point size when not the platform's
};

// The main window tiled once more, as a resize of it does, and the events
// that posts handled: what a form does in answer to its new size and what
// that brings about in turn. A bounded number of rounds: a layout that keeps
// posting work to itself is caught moving, not waited for.
void tileAgain(shell::MainForm& main) {
  main.resizeTheForms();
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
}

// Each project of the catalogue, and the first start's welcome.
QList<OpenWindow> everyProject(QSize size = {}, int points = 0) {
  QList<OpenWindow> windows;
  for (const shell::ProjectKind& kind : shell::projectKinds()) {
    if (kind.key) windows.append({QString::fromLatin1(kind.key), QString::fromLatin1(kind.key), {}, size, points});
  }
  windows.append({"welcome", "welcome", {}, size, points});
  return windows;
}

QList<OpenWindow> everyWindow() {
  QList<OpenWindow> windows = everyProject();
  // Each dialog over the project that opens it.
  const std::pair<const char*, const char*> dialogs[] = {
      {"BurnStatusDialog", "data_disc"},
      {"StatusDialogVideoConversion", "video_converter"},
      {"BurnStatusDialogVideoDVD", "video_dvd_converter"},
      {"BurnStatusDialogVideo", "audio_cd_burner"},
      {"FormNoDriveDetected", "data_disc"},
      {"FormLoadingDriveData", "video_dvd_converter"},
      {"FormAutoVerifyReport", "data_disc"},
      {"CustomVideoSizeDialog", "video_converter"},
      {"EditVideoLengthDialog", "video_converter"},
      {"DialogMpegWarning", "video_converter"},
      {"FormBootable", "data_disc"},
      {"FormNewProject", "video_converter"},
  };
  for (const auto& [dialog, runMode] : dialogs) {
    windows.append({QString::fromLatin1(dialog), QString::fromLatin1(runMode), QString::fromLatin1(dialog)});
  }
  return windows;
}

class TextsShownWhole : public ::testing::Test {
 protected:
  void SetUp() override {
    vantiro::testing::resetSandbox();
    const QString drives = drives_.path();
    QDir().mkpath(drives + "/audio");
    // A data recorder and an audio recorder, so no project stops at the no-drive notice.
    qputenv("VANTIRO_VIRTUAL_DRIVES",
            QStringLiteral("stdio:%1/disc.iso,media=dvd+rw;cuebin:%1/audio,media=cd-r").arg(drives).toUtf8());
    core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
    core::DriveRegistry::instance().reload();
    vantiro::app::installBackends();
  }
  QTemporaryDir drives_;
  void TearDown() override {
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    core::DriveRegistry::setRealDriveSource({});
  }

  // The windows of one case, shown as the program shows them; what of them the
  // user cannot read or reach.
  QStringList cutTextsOf(const OpenWindow& window) {
    vantiro::testing::resetSandbox();
    const QFont platformFont = QApplication::font();
    if (window.points > 0) {
      QFont font = platformFont;
      font.setPointSize(window.points);
      QApplication::setFont(font);
    }
    core::SettingsStore().saveSetting("Settings", "runMode", window.runMode);
    forms::RecordingPrompts prompts;
    forms::ScopedPrompts answering(prompts);
    // A window that stops the start with a modal show is closed and named.
    QStringList modals;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&modals] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        modals.append(modal->objectName() + " " + modal->metaObject()->className() + " " + modal->windowTitle());
        modal->close();
      }
    });
    closer.start(100);
    auto* main = new shell::MainForm;
    vantiro::app::registerForms(forms::forms(), *main);
    forms::forms().load(main, "MainForm");
    main->show();
    if (window.size.isValid()) main->resize(window.size);
    pumpEvents(1500);  // drive timers and the first layout passes
    QStringList cut;
    if (window.dialog.isEmpty()) {
      cut = unsettledControls(main, [main] { tileAgain(*main); }) + misplaced(main);
    } else if (closer.stop(); forms::Form* dialog = forms::forms().load(window.dialog)) {
      const QPointer<QWidget> shown = dialog->widget();
      shown->show();
      pumpEvents(300);
      if (shown) {
        cut = misplaced(shown);
      } else {
        cut.append(window.dialog + " closed itself");
      }
    } else {
      cut.append(window.dialog + " is not registered");
    }
    for (const QString& modal : modals) cut.append("a modal window stopped the start: " + modal);
    for (forms::Form* form : forms::forms().loadedForms()) {
      if (form != main) form->widget()->deleteLater();
    }
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::forms().reset();
    QApplication::setFont(platformFont);
    return cut;
  }
};

TEST_F(TextsShownWhole, EveryProjectAndDialogAtItsDefaultSize) {
  for (const OpenWindow& window : everyWindow()) {
    const QStringList cut = cutTextsOf(window);
    EXPECT_TRUE(cut.isEmpty()) << window.name.toStdString() << ":\n  " << cut.join("\n  ").toStdString();
  }
}

// A project window taller than the main window gives it keeps its controls
// whole, and the user scrolls to what lies below the window's edge.
TEST_F(TextsShownWhole, AProjectTallerThanItsRoomIsScrolledIntoSight) {
  const QStringList cut = cutTextsOf({"video_disc", "video_disc", {}, QSize(770, 330)});
  EXPECT_TRUE(cut.isEmpty()) << cut.join("\n  ").toStdString();
}

// The main window at its default size and made smaller than its default
// 770x480 by the user, with the offscreen platform's font (9 pt) and the
// sizes desktops set (10 pt, 11 pt) and users choose: a project either fits
// or keeps its minimum and the project area scrolls, and it comes to rest.
struct LayoutCase {
  QSize size;  // invalid: the default
  int points;
};

// The main window's size and the font in the names of the cases.
std::string nameOf(const LayoutCase& layout) {
  const QSize size = layout.size;
  const std::string shown =
      size.isValid() ? std::to_string(size.width()) + "x" + std::to_string(size.height()) : std::string("Default");
  return shown + "At" + std::to_string(layout.points) + "pt";
}

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << nameOf(layout); }

class TextsShownWholeInASmallerMainWindow : public TextsShownWhole, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TextsShownWholeInASmallerMainWindow, EveryProjectKeepsItsControlsWholeAndInReach) {
  for (const OpenWindow& window : everyProject(GetParam().size, GetParam().points)) {
    const QStringList cut = cutTextsOf(window);
    EXPECT_TRUE(cut.isEmpty()) << window.name.toStdString() << ":\n  " << cut.join("\n  ").toStdString();
  }
}

QList<LayoutCase> layoutCases() {
  QList<LayoutCase> cases;
  for (const int points : {9, 10, 11, 12}) {
    for (const QSize size : {QSize(), QSize(700, 400), QSize(600, 330), QSize(480, 260)}) cases.append({size, points});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(MainWindowSizesAndFonts, TextsShownWholeInASmallerMainWindow, ::testing::ValuesIn(layoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return nameOf(info.param); });

}  // namespace
