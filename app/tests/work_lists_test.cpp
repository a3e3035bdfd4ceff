// A list that is a project's work area (the files to convert, the tracks, the
// compilation) stays usable in the smallest main window: it keeps its header
// and three rows, the project area scrolling to what no longer fits, and a
// file dropped where the user sees the list is added to it.
#include "install_backends.h"
#include "register_forms.h"

#include "vantiro/core/drive_registry.h"
#include "vantiro/core/settings_store.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/recording_prompts.h"
#include "vantiro/shell/data_burner_form.h"
#include "vantiro/shell/main_form.h"
#include "vantiro/testing/sandbox.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <memory>

namespace {

namespace core = vantiro::core;
namespace forms = vantiro::forms;
namespace shell = vantiro::shell;

const QSize kSmallestMainWindow(480, 260);

struct WorkList {
  const char* runMode;
  const char* list;       // the list's object name in the project form
  const char* extension;  // of a file the list takes
};

// Every project whose work area is a list, with the list.
const WorkList kConverters[] = {
    {"audio_converter", "ListView1", "wav"},
    {"video_converter", "ListView1", "avi"},
    {"video_2_audio_converter", "ListView1", "avi"},
    {"video_dvd_converter", "ListView1", "avi"},
};
const WorkList kOtherWorkLists[] = {
    {"audio_cd_burner", "lvwAudioTracks", "wav"},
    {"data_disc", "lvwImageFiles", "txt"},
    {"udf_data_disc", "lvwImageFiles", "txt"},
    {"mp3_disc", "lvwImageFiles", "mp3"},
};

// The events of the start and of the layout passes it posts, handled until a
// round changes no geometry of the project: the windows then stand as the
// user sees them. False when they never come to rest.
bool settle(const QWidget* project) {
  QList<QRect> last;
  int quiet = 0;
  for (int rounds = 0; quiet < 3 && rounds < 500; ++rounds) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    QList<QRect> now;
    for (const QWidget* widget : project->findChildren<QWidget*>()) now.append(widget->geometry());
    now.append(project->parentWidget()->geometry());
    quiet = now == last ? quiet + 1 : 0;
    last = now;
  }
  return quiet >= 3;
}

// A 44-byte WAV header and a second of silence: a file every list takes.
QByteArray shortWave() {
  QByteArray bytes;
  const auto u32 = [&bytes](quint32 v) {
    for (int i = 0; i < 4; ++i) bytes.append(char((v >> (8 * i)) & 0xFF));
  };
  const auto u16 = [&bytes](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
  const quint32 data = 44100 * 4;
  bytes.append("RIFF");
  u32(36 + data);
  bytes.append("WAVEfmt ");
  u32(16);  // PCM, stereo, 44 100 Hz, 16 bits
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  bytes.append("data");
  u32(data);
  bytes.append(QByteArray(data, '\0'));
  return bytes;
}

class WorkListsInTheSmallestMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(drives_.path() + "/audio");
    // A data recorder and an audio recorder, so no project stops at the no-drive notice.
    qputenv("VANTIRO_VIRTUAL_DRIVES", QStringLiteral("stdio:%1/disc.iso,media=dvd+rw;cuebin:%1/audio,media=cd-r")
                                          .arg(drives_.path())
                                          .toUtf8());
    core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
    core::DriveRegistry::instance().reload();
    vantiro::app::installBackends();
    // A dialog a drop opens (the codec help of a video the converter cannot
    // read) is closed as a user pressing OK would.
    QObject::connect(&closer_, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    closer_.start(20);
  }

  void TearDown() override {
    closer_.stop();
    close();
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    core::DriveRegistry::setRealDriveSource({});
  }

  // The project of `runMode` in a main window of the smallest size, settled,
  // as a first start with that run mode opens it; its work list.
  QTreeView* open(const WorkList& work) {
    close();
    vantiro::testing::resetSandbox();
    core::SettingsStore().saveSetting("Settings", "runMode", work.runMode);
    main_ = std::make_unique<shell::MainForm>();
    vantiro::app::registerForms(forms::forms(), *main_);
    forms::forms().load(main_.get(), "MainForm");
    main_->show();
    main_->resize(kSmallestMainWindow);
    if (!main_->formShowing) return nullptr;
    // A data disc takes files once it has looked for its recorders.
    const auto* compilation = qobject_cast<const shell::DataBurnerForm*>(project());
    if (compilation && !QTest::qWaitFor([compilation] { return !compilation->isBusy(); })) return nullptr;
    EXPECT_TRUE(settle(project())) << "the project's layout never comes to rest";
    return main_->formShowing->findChild<QTreeView*>(work.list);
  }

  void close() {
    for (forms::Form* form : forms::forms().loadedForms()) {
      if (form->widget() != main_.get()) form->widget()->deleteLater();
    }
    main_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::forms().reset();
  }

  QMdiArea* area() const { return main_->mdiArea(); }
  QWidget* project() const { return main_->formShowing; }

  // A file of the sandbox the list of `work` takes.
  QString fileFor(const WorkList& work, const QString& name) const {
    const QString path = QDir(vantiro::testing::sandboxPath()).filePath(name + "." + work.extension);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(work.extension) == "wav" ? shortWave() : "x");
    return path;
  }

  // The part of `widget` the user sees in the project area, in the area
  // viewport's coordinates.
  QRect seen(const QWidget* widget) const {
    const QRect rect(widget->mapTo(area()->viewport(), QPoint(0, 0)), widget->size());
    return rect & area()->viewport()->rect();
  }

  // Scrolls the project area as far as it can towards `widget`, as the user
  // does to reach it.
  void scrollTo(const QWidget* widget) const {
    const QRect rect(widget->mapTo(area()->viewport(), QPoint(0, 0)), widget->size());
    QScrollBar* bar = area()->verticalScrollBar();
    bar->setValue(bar->value() + rect.top());
    settle(project());
  }

  // A drop of `path` where the user points in the area's viewport: Qt hands
  // it to the widget there, or to the nearest parent that takes drops.
  void dropAt(const QPoint& inArea, const QString& path) const {
    QWidget* target = area()->viewport()->childAt(inArea);
    while (target && !target->acceptDrops()) target = target->parentWidget();
    if (!target) return;
    const QPointF at = target->mapFrom(area()->viewport(), inArea);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    settle(project());
  }

  static QStringList rowTexts(const QTreeView* list, int column) {
    QStringList texts;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
      texts.append(model->index(row, column, list->rootIndex()).data().toString());
    }
    return texts;
  }

 private:
  QTemporaryDir drives_;
  QTimer closer_;
  std::unique_ptr<shell::MainForm> main_;
};

// The user drops a file on the middle of what they see of the list, or on
// its header.
TEST_F(WorkListsInTheSmallestMainWindow, AFileDroppedOnAConvertersListIsAdded) {
  for (const WorkList& work : kConverters) {
    SCOPED_TRACE(work.runMode);
    QTreeView* list = open(work);
    ASSERT_NE(list, nullptr);
    const QRect sight = seen(list);
    ASSERT_FALSE(sight.isEmpty()) << "the list is out of sight";
    const QString file = fileFor(work, "dropped");
    dropAt(sight.center(), file);
    const QStringList rows = rowTexts(list, 0);
    EXPECT_TRUE(rows.contains("dropped." + QString(work.extension))) << rows.join(", ").toStdString();
    // The header is the list's too.
    scrollTo(list);
    dropAt(seen(list->header()).center(), fileFor(work, "onheader"));
    const QStringList more = rowTexts(list, 0);
    EXPECT_TRUE(more.contains("onheader." + QString(work.extension))) << more.join(", ").toStdString();
  }
}

// Scrolled to it, the list shows its header and three rows at once.
TEST_F(WorkListsInTheSmallestMainWindow, AWorkListKeepsItsHeaderAndThreeRowsInReach) {
  QList<WorkList> lists(std::begin(kConverters), std::end(kConverters));
  lists.append(QList<WorkList>(std::begin(kOtherWorkLists), std::end(kOtherWorkLists)));
  for (const WorkList& work : lists) {
    SCOPED_TRACE(work.runMode);
    QTreeView* list = open(work);
    ASSERT_NE(list, nullptr);
    // Rows to measure: the files of a drop on the list.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fileFor(work, "a")), QUrl::fromLocalFile(fileFor(work, "b")),
                  QUrl::fromLocalFile(fileFor(work, "c")), QUrl::fromLocalFile(fileFor(work, "d"))});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    settle(project());
    ASSERT_GE(list->model()->rowCount(list->rootIndex()), 3);
    scrollTo(list);
    const QHeaderView* header = list->header();
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(seen(header).height(), header->height()) << "the header is cut";
    int rows = 0;
    for (int row = 0; row < 3; ++row) {
      rows += list->visualRect(list->model()->index(row, 0, list->rootIndex())).height();
    }
    EXPECT_GE(seen(list->viewport()).height(), rows)
        << "the list shows " << seen(list->viewport()).height() << " px of rows " << rows << " px high";
  }
}

}  // namespace
