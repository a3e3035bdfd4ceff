/*
 * Gives the tests of the two DVD forms a setting without real hardware: a scripted conversion
 * control, an authoring control that records its calls, and a scripted burning kit. SetUp
 * redirects the temp root and the free space query, and TearDown puts both back. The forms get
 * their controls from virtual factories when they load, so a test sets up drives and the build
 * answer first, then calls maker() or burner(), and then acts on the form. What happened is read
 * back from the controls' records, the kit's call log, the message boxes and the files left on
 * disk.
 */
#pragma once

#include "form_fixture.h"
#include "vantiro/shell/log.h"
#include "vantiro/starburnx/fake_starburnx.h"
#include "vantiro/video/form_dvd_video_burner.h"
#include "vantiro/video/form_video_dvd_converter.h"
#include "vantiro/videoedit/fake_video_edit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDirIterator>
#include <QMouseEvent>

#include <optional>

namespace vantiro::video::testing {

using starburnx::FakeStarBurnDriveSetup;
using videoedit::FakeVideoEdit;

// The authoring control's members as the DVD maker calls them by name,
// recorded. BuildDVDImage raises both events inside the call, as the real
// control does, and leaves a VIDEO_TS.IFO so a burn takes the folder.
class RecordingAuthoringControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString OutputDir READ outputDir WRITE setOutputDir)
  Q_PROPERTY(bool EnableAutoNextTitle READ enableAutoNextTitle WRITE setEnableAutoNextTitle)
 public:
  using QWidget::QWidget;

  // Property writes are recorded along with the method calls, so the list shows the order in which
  // the maker did both.
  QStringList calls;
  QList<float> chapters;
  // 1 means success. Any other value is returned by BuildDVDImage as it is.
  int buildAnswer = 1;

  Q_INVOKABLE void ClearAll() { calls.append("ClearAll"); }
  // Empties the chapter list but not the record of calls, so chapters holds just those added since
  // the last removal.
  Q_INVOKABLE void RemoveAllTitleChapter() {
    calls.append("RemoveAllTitleChapter");
    chapters.clear();
  }
  Q_INVOKABLE bool AddTitle(const QString& file) {
    calls.append("AddTitle(" + file + ")");
    return true;
  }
  Q_INVOKABLE int AddTitleChapter(short title, float start) {
    calls.append(QStringLiteral("AddTitleChapter(%1, %2)").arg(title).arg(start));
    chapters.append(start);
    return 1;
  }
  Q_INVOKABLE int BuildDVDImage() {
    calls.append("BuildDVDImage");
    // Progress reaches 100 before the answer is looked at, so a failed build also reports full
    // progress. It differs in leaving no IFO file and not raising OnCompleted.
    emit TotalProcessing(0.0, 50.0);
    emit TotalProcessing(0.0, 100.0);
    if (buildAnswer != 1) return buildAnswer;
    // QFile creates no folders, so the file appears only if the output folder already exists.
    QFile ifo(QDir(outputDir_).filePath("VIDEO_TS.IFO"));
    if (ifo.open(QIODevice::WriteOnly)) ifo.write("DVDVIDEO-VMG");
    ifo.close();
    emit OnCompleted();
    return 1;
  }

  QString outputDir() const { return outputDir_; }
  void setOutputDir(const QString& folder) {
    calls.append("OutputDir=" + folder);
    outputDir_ = folder;
  }
  bool enableAutoNextTitle() const { return autoNext_; }
  void setEnableAutoNextTitle(bool on) {
    calls.append(QStringLiteral("EnableAutoNextTitle=%1").arg(on));
    autoNext_ = on;
  }

 signals:
  void TotalProcessing(double iCurrentPos, double iOverallPos);
  void OnCompleted();

 private:
  QString outputDir_;
  bool autoNext_ = false;
};

// A click on `button` as the window system delivers it: queued, taken only
// where the program handles its events.
inline void postClick(QAbstractButton* button) {
  // The button reports a click only when press and release both fall inside it, hence its centre
  // for both. Qt owns and deletes posted events, so they are made with new.
  const QPointF centre = QRectF(button->rect()).center();
  const QPointF global = button->mapToGlobal(centre);
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

// The two DVD forms on the scripted conversion control, the recording
// authoring control and the scripted burning kit.
class DvdFormTest : public VideoFormTest {
 public:
  void SetUp() override {
    VideoFormTest::SetUp();
    qputenv("VANTIRO_TEMP_ROOT", QDir(vantiro::testing::sandboxPath()).filePath("temp").toLocal8Bit());
    core::ensureTempRoot();  // the program makes it at start; the log lives there
    // The query is one function shared by all maker forms. The old one is kept because the
    // replacement captures this fixture and must not outlive it.
    previousFreeSpace = FormVideoDVDConverter::freeSpaceOf();
    // Reads freeBytes at each call, so a test can change the free space while the form is open.
    FormVideoDVDConverter::freeSpaceOf() = [this](const QString&) { return freeBytes; };
  }
  void TearDown() override {
    // The base goes first, so whatever it takes down still meets the replaced query and the temp
    // folder setting.
    VideoFormTest::TearDown();
    FormVideoDVDConverter::freeSpaceOf() = previousFreeSpace;
    qunsetenv("VANTIRO_TEMP_ROOT");
  }

  void registerForms() override {
    registerVideoForms(forms::forms(), shell, videoEditFactory(), authoringFactory());
  }
  VideoEditFactory factory() override { return videoEditFactory(); }

  // The scripted controls; the end-to-end tests use the real ones.
  virtual VideoEditFactory videoEditFactory() {
    return [](QWidget* parent) -> videoedit::VideoEdit* { return new FakeVideoEdit(parent); };
  }
  virtual AuthoringControlFactory authoringFactory() {
    return [this](QWidget* parent) -> QObject* {
      auto* control = new RecordingAuthoringControl(parent);
      // The answer is copied when the form creates its control. Set buildAnswer before maker(), or
      // change the control's own value afterwards.
      control->buildAnswer = buildAnswer;
      return control;
    };
  }

  // A DVD writer as the kit lists it.
  static FakeStarBurnDriveSetup writer(const QString& letter, const QString& vendor = "ACME",
                                       const QString& product = "X1") {
    FakeStarBurnDriveSetup drive;
    drive.letter = letter;
    drive.vendor = vendor;
    drive.product = product;
    // This mask is what makes the drive count as a DVD writer. Tests overwrite it, or other
    // fields, in the returned copy before adding it to the kit.
    drive.secondSupportMask = starburnx::DiscType::RecordableDvd;
    drive.writeSpeeds = {5540, 11080};
    drive.currentWriteSpeed = 11080;
    return drive;
  }

  FormVideoDVDConverter* maker() {
    auto* form = forms::forms().loadAs<FormVideoDVDConverter>(FormVideoDVDConverter::kFormName);
    form->show();
    shell.form = form;
    return form;
  }
  FormDvdVideoBurner* burner() {
    auto* form = forms::forms().loadAs<FormDvdVideoBurner>(FormDvdVideoBurner::kFormName);
    form->show();
    shell.form = form;
    return form;
  }
  // The cast is unchecked. It holds only while videoEditFactory makes the fake, so a fixture that
  // supplies the real control cannot use it. The same goes for control() and its factory.
  static FakeVideoEdit& fake(VideoListForm* form) { return *static_cast<FakeVideoEdit*>(form->VideoEdit1); }
  static RecordingAuthoringControl& control(FormVideoDVDConverter* form) {
    return *static_cast<RecordingAuthoringControl*>(form->morvecast1);
  }

  // Lists clips of these durations (files of a few bytes in folder "in").
  QStringList listClips(FormVideoDVDConverter* form, const QList<double>& durations, const QString& ext = "avi") {
    QStringList paths;
    for (qsizetype i = 0; i < durations.size(); ++i) {
      const QString path = writeFile(QDir(folder("in")).filePath(QStringLiteral("clip%1.%2").arg(i + 1).arg(ext)));
      // The fake has to know the clip before dropFiles hands it over, under the very path string
      // that is dropped. Two durations give clip1.avi and clip2.avi.
      fake(form).media[path] = {durations[i], 320, 240, 25.0, true};
      paths.append(path);
    }
    form->dropFiles(paths);
    return paths;
  }

  // Every file and folder below `path`, relative, sorted.
  static QStringList tree(const QString& path) {
    QStringList entries;
    // Hidden entries count too, so leftovers cannot go unnoticed. The iterator promises no order,
    // hence the sort.
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) entries.append(QDir(path).relativeFilePath(it.next()));
    entries.sort();
    return entries;
  }
  static QStringList logLines() {
    QFile file(shell::logFilePath());
    // A log that does not exist gives an empty list, whereas an empty file gives one empty line.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace("\r\n", "\n");
    // Drops the last line end, so "a\r\nb\r\n" gives a and b without an empty third entry.
    if (text.endsWith('\n')) text.chop(1);
    return text.split('\n');
  }
  // Needs at least one recorded prompt, and the last one has to be a message box, since folder
  // dialogs are kept in the same list.
  const forms::MessageBoxRequest& lastBox() const { return prompts.records().back().message; }
  // Counts exact names since the kit was made, so tests that repeat an action compare two counts.
  int kitCalls(const QString& name) { return static_cast<int>(kit->callNames().count(name)); }

  starburnx::ScopedFakeStarBurnX kit;
  // 2^40 bytes, or 1 TiB, so space is no obstacle unless a test lowers it. An empty optional is
  // passed on as it is.
  std::optional<qint64> freeBytes = qint64{1} << 40;
  int buildAnswer = 1;

 private:
  std::function<std::optional<qint64>(const QString&)> previousFreeSpace;
};

}  // namespace vantiro::video::testing
