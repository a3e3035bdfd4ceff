// The DVD maker and the Video DVD burner with every part real: ffmpeg clips
// made here, the conversion control, the authoring control loaded from a
// private component registry, and the libburn kit writing to a stdio: DVD-R.
// The authored folder and the burned image are judged by lsdvd, libdvdread,
// udfinfo, isoinfo, 7z and ffprobe.
#include "dvd_checker.h"
#include "dvd_fixture.h"
#include "test_media.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/starburnx/libburn_starburnx.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <filesystem>

namespace vantiro::video::testing {
namespace {

namespace media = videoedit::testing;

// Both times are in seconds from the start of the title. `start` is not read from lsdvd's output
// but summed from the lengths before it, so an error in one length moves each later start as well.
struct Chapter {
  double start;
  double length;
};

// Joins the two streams, standard output first and error output after it, so a caller can search
// the text without knowing which one the tool wrote to. `output` may be null when only the exit
// code matters.
int run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QByteArray out;
  QByteArray err;
  const int code = media::runProgram(program, arguments, &out, &err);
  if (output) *output = QString::fromLocal8Bit(out + err);
  return code;
}

// Title `title`'s chapters as lsdvd lists them (start from the lengths).
QList<Chapter> lsdvdChapters(const QString& disc, int title, int* titles = nullptr) {
  QByteArray output;
  media::runProgram("lsdvd", {"-c", "-Ox", disc}, &output);
  // Text ahead of the XML declaration would stop the reader at once, so it is cut off. When there
  // is no declaration indexOf gives -1, qMax makes that 0, and the reader meets the raw text,
  // stops on its error and leaves the list empty.
  QXmlStreamReader xml(output.mid(qMax<qsizetype>(0, output.indexOf("<?xml"))));
  QList<Chapter> chapters;
  int track = 0;
  int tracks = 0;
  bool inChapter = false;
  double start = 0.0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString name = xml.name().toString();
      if (name == u"track") {
        // Cleared until this track's own number is read, so that nothing is counted under the
        // number of the track before.
        track = 0;
        ++tracks;
      }
      if (name == u"chapter") inChapter = true;
      // Chapters carry an `ix` too. Without the `inChapter` test, chapter 2 of title 1 would set
      // `track` to 2 and its length would be dropped as another title's.
      if (name == u"ix" && !inChapter) track = xml.readElementText().toInt();
      // A track has a length of its own outside its chapters, which must not be taken for a
      // chapter. Lengths of 4.0, 2.5 and 1.0 give the starts 0.0, 4.0 and 6.5.
      if (name == u"length" && inChapter && track == title) {
        const double length = xml.readElementText().toDouble();
        chapters.append({start, length});
        start += length;
      }
    } else if (xml.isEndElement() && xml.name() == u"chapter") {
      inChapter = false;
    }
  }
  // Counts the tracks of the whole disc, not just the one asked for, so callers can also check
  // that no extra title was authored.
  if (titles) *titles = tracks;
  return chapters;
}

// Runs a step of the test when the authoring control reports progress
// (inside its build, before the burn), or when it reports completion.
class AuthoringWatch : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Either callback may stay empty; its slot then does nothing. They run inside the control's
  // signal when the connection is direct, so what they change is in place before the control goes
  // on.
  std::function<void()> onProgress;
  std::function<void()> onCompleted;
 public slots:
  // The tests connect these slots by their text signature, since the control is loaded at run
  // time. A changed name or parameter list would still compile, but the connection would fail when
  // the test runs.
  void progress(double, double) {
    if (onProgress) onProgress();
  }
  void completed() {
    if (onCompleted) onCompleted();
  }
};

// The fixture replaces both factories of the form tests with the real ones and gives each test an
// empty file as its blank disc. The drive list, the burning kit and the environment variable
// belong to the whole process, so TearDown has to put them back for the tests that follow.
class DvdRealTest : public DvdFormTest {
 public:
  VideoEditFactory videoEditFactory() override { return realVideoEditFactory(); }
  AuthoringControlFactory authoringFactory() override { return realAuthoringControlFactory(); }

  void SetUp() override {
    DvdFormTest::SetUp();
    // Looked for first, so that a missing tool is named here instead of showing up later as an
    // empty chapter list or a failed probe. A failed ASSERT in SetUp skips the test's body, but
    // TearDown still runs.
    for (const char* tool : {"ffmpeg", "lsdvd", "udfinfo", "isoinfo", "7z", "ffprobe"})
      ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << ": scripts/setup installs it";
    // The control, registered in this test's own component registry.
    const QString bin = qEnvironmentVariable("VANTIRO_BIN_DIR");
    QString out;
    ASSERT_EQ(run(bin + "/vantiro-regsvr", {bin + "/libmorvecast.so"}, &out), 0) << out.toStdString();
    ASSERT_TRUE(work.isValid());
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. Size 0 is what the tests below take as a disc that was never written.
    QFile(dvdr()).open(QIODevice::WriteOnly);
    useDrives("stdio:" + dvdr() + ",media=dvd-r,speeds=11080/5540");
    starburnx::setFactory(std::make_shared<starburnx::LibburnStarBurnX>());
  }
  void TearDown() override {
    // The base class goes first, so the kit and the drive are still there while it takes down its
    // own part. The variable is removed before the reload, which would otherwise list the virtual
    // drive again.
    DvdFormTest::TearDown();
    starburnx::setFactory(nullptr);
    core::DriveRegistry::setRealDriveSource({});
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    core::DriveRegistry::instance().reload();
  }
  // Leaves exactly the drives in `entries`: the source of real drives is replaced by one that
  // returns none, so a burner in the test machine can't change the counts the tests expect. Both
  // settings come before the reload, so that a single reload takes up the two of them.
  static void useDrives(const QString& entries) {
    qputenv("VANTIRO_VIRTUAL_DRIVES", entries.toLocal8Bit());
    core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
    core::DriveRegistry::instance().reload();
  }
  QString dvdr() const { return work.filePath("dvdr.iso"); }

  // Waits for the form to be idle again (the whole chain ends inside the
  // conversion's completion event).
  static bool waitIdle(FormVideoDVDConverter* form) {
    // The job advances through events, so the wait has to keep the event loop turning and can't
    // simply sleep. After 240000 ms, four minutes, it gives up and returns false, which the
    // callers assert on.
    QElapsedTimer timer;
    timer.start();
    while (form->isConverting() && timer.elapsed() < 240000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !form->isConverting();
  }

  // A DVD through the maker from clips of these specs; the authored folder
  // is copied out before the job's clean-up.
  void makeDvd(const QList<media::ClipSpec>& specs, const QString& standard) {
    // ASSERT_ macros return from the function they stand in, which is why this helper returns void
    // and leaves its results in `work` for checkDvd.
    QStringList clips;
    for (qsizetype i = 0; i < specs.size(); ++i) {
      const QString path = work.filePath(QStringLiteral("clip%1.avi").arg(i + 1));
      ASSERT_TRUE(media::makeClip(path, specs[i]));
      clips.append(path);
    }
    FormVideoDVDConverter* form = maker();
    // One drive means the form sees the virtual DVD-R and nothing else, so the burn can only go
    // there.
    ASSERT_EQ(form->cmbDrives->count(), 1);
    const QString folder = work.filePath("work");
    QDir().mkpath(folder);
    form->txtVideoDir->setText(folder);
    form->ComboOutputType->setCurrentText(standard);
    form->dropFiles(clips);
    // The hook runs while the work folder still holds the DVD. The copy is put under the
    // upper-case name VIDEO_TS, so that `authored` has the layout of a disc's root and can go
    // through the same checks as the burned image.
    form->beforeCleanUp = [this](const QString& workFolder) {
      const QString copy = work.filePath("authored/VIDEO_TS");
      QDir().mkpath(copy);
      for (const QString& name : QDir(workFolder + "/DVD/Video_Ts").entryList(QDir::Files))
        QFile::copy(workFolder + "/DVD/Video_Ts/" + name, copy + "/" + name);
    };
    form->Convert();
    // Convert() returns with the job still running. If the form refused to start, the message
    // boxes it showed are printed as the reason.
    ASSERT_TRUE(form->isConverting()) << shown().join('|').toStdString();
    ASSERT_TRUE(waitIdle(form));
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    EXPECT_EQ(shell.statusText(), "Conversion Complete: " + folder);
    EXPECT_EQ(tree(folder), QStringList{}) << "the work folder as before";
    const QStringList log = logLines();
    // The pattern has to match a whole line, so the leading .* lets through whatever the log puts
    // before the text. The ASSERT is needed for the order check: with `done` at -1, a completion
    // line at any index would pass as later.
    const qsizetype done = log.indexOf(QRegularExpression(".*Done startMakingDVD$"));
    ASSERT_GE(done, 0);
    EXPECT_GT(log.indexOf(QRegularExpression(".*Video Complete$")), done);
  }

  // The authored folder and the burned disc: one title with chapters near
  // `starts`, a clean structure, and the disc's file systems and streams.
  void checkDvd(const QList<double>& starts, double total, const QString& size, double rate) {
    const QString authored = work.filePath("authored");
    int titles = 0;
    // The folder and the disc get the same checks under their own trace, so a failure tells
    // whether the authoring or the burn lost something.
    for (const QString& disc : {authored, dvdr()}) {
      SCOPED_TRACE(disc.toStdString());
      const QList<Chapter> chapters = lsdvdChapters(disc, 1, &titles);
      EXPECT_EQ(titles, 1);
      ASSERT_EQ(chapters.size(), starts.size());
      // The tolerance of 0.6 s is below the 1.0 s between the closest times the tests expect, so a
      // chapter can't pass for its neighbour.
      for (qsizetype i = 0; i < starts.size(); ++i) EXPECT_NEAR(chapters[i].start, starts[i], 0.6) << i;
      // The end of the last chapter is the sum of all lengths, so this also catches a clip cut
      // short or added twice. The size check above makes last() valid, as each caller passes at
      // least one start.
      EXPECT_NEAR(chapters.last().start + chapters.last().length, total, 0.6);
    }
    const std::vector<std::string> problems =
        ostrevane_test::CheckDiscStructure(std::filesystem::path(QFile::encodeName(authored + "/VIDEO_TS").toStdString()));
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? std::string() : problems.front());

    QString out;
    ASSERT_EQ(run("udfinfo", {dvdr()}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("label=Video DVD")) << out.toStdString();
    // 1.02 is the UDF revision that DVD-Video players expect.
    EXPECT_TRUE(out.contains("udfrev=1.02")) << out.toStdString();
    ASSERT_EQ(run("isoinfo", {"-d", "-i", dvdr()}, &out), 0) << out.toStdString();
    // The dot matches any character, because the ISO 9660 volume id may hold an underscore where
    // the label has its space: "Video DVD" and "VIDEO_DVD" both pass.
    EXPECT_TRUE(out.contains(QRegularExpression("Volume id: Video.DVD", QRegularExpression::CaseInsensitiveOption)))
        << out.toStdString();
    ASSERT_EQ(run("7z", {"l", dvdr()}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("VIDEO_TS/VTS_01_1.VOB") || out.contains("VIDEO_TS\\VTS_01_1.VOB")) << out.toStdString();
    const QString extracted = work.filePath("extracted");
    // The stream is taken out of the burned image, not from the authored copy, so the probe below
    // judges what the disc holds. 7z wants the folder joined to -o without a space.
    ASSERT_EQ(run("7z", {"x", "-y", "-o" + extracted, dvdr(), "VIDEO_TS/VTS_01_1.VOB"}, &out), 0) << out.toStdString();
    const QJsonObject probe = media::ffprobe(extracted + "/VIDEO_TS/VTS_01_1.VOB");
    const QJsonObject video = media::firstStream(probe, "video");
    const QJsonObject audio = media::firstStream(probe, "audio");
    EXPECT_EQ(video.value("codec_name").toString(), "mpeg2video");
    EXPECT_EQ(QStringLiteral("%1x%2").arg(video.value("width").toInt()).arg(video.value("height").toInt()), size);
    EXPECT_NEAR(media::rateOf(video), rate, 0.01);
    EXPECT_EQ(audio.value("sample_rate").toString(), "48000");
  }

  // Holds the clips, the work folders and the disc image, and removes them with the fixture after
  // each test.
  QTemporaryDir work;
};

TEST_F(DvdRealTest, ClipsBecomeADvdOnTheDiscInNtsc) {
  // The second clip differs in size and rate and has no sound, yet both must end up in one title
  // with one picture format and a 48 kHz sound track.
  makeDvd({{.seconds = 4.0, .size = "320x240", .rate = "25", .sound = true},
           {.seconds = 3.5, .size = "176x144", .rate = "15", .sound = false}},
          "DVD-NTSC");
  // The second clip starts at 4.0 and the whole lasts 4.0 + 3.5 = 7.5 s. The last chapter is
  // expected one second before that end, at 6.5.
  checkDvd({0.0, 4.0, 6.5}, 7.5, "720x480", 30000.0 / 1001.0);
}

TEST_F(DvdRealTest, ClipsBecomeADvdOnTheDiscInPal) {
  makeDvd({{.seconds = 4.0, .size = "320x240", .rate = "25", .sound = true},
           {.seconds = 3.5, .size = "176x144", .rate = "15", .sound = false}},
          "DVD-PAL");
  // The chapter times are those of the NTSC run, as they depend on the clips' lengths; only the
  // frame height and the rate change with the standard.
  checkDvd({0.0, 4.0, 6.5}, 7.5, "720x576", 25.0);
}

TEST_F(DvdRealTest, AShortFirstClipGivesNoChapterOfItsOwn) {
  makeDvd({{.seconds = 1.5, .size = "320x240", .rate = "25", .sound = true},
           {.seconds = 4.0, .size = "320x240", .rate = "25", .sound = true}},
          "DVD-NTSC");
  // The clips last 1.5 + 4.0 = 5.5 s. No chapter is expected at 1.5, where the second clip starts,
  // but the one a second before the end is still there, at 4.5.
  checkDvd({0.0, 4.5}, 5.5, "720x480", 30000.0 / 1001.0);
}

// A disc the estimate already shows too small is refused before anything
// is converted: the burner's own words, no conversion, nothing written.
TEST_F(DvdRealTest, ADiscTooSmallForTheEstimateIsRefusedBeforeAnyConversion) {
  // Replaces the drive from SetUp before a form is made. At 2048 bytes a block, 600 blocks hold
  // 1228800 bytes.
  useDrives("stdio:" + dvdr() + ",media=dvd-r,blocks=600");
  const QString clip = work.filePath("clip.avi");
  ASSERT_TRUE(media::makeClip(clip, {.seconds = 4.0, .size = "320x240", .rate = "25", .sound = true}));
  for (const QString standard : {"DVD-NTSC", "DVD-PAL"}) {
    SCOPED_TRACE(standard.toStdString());
    FormVideoDVDConverter* form = maker();
    const QString folder = work.filePath("work");
    QDir().mkpath(folder);
    form->txtVideoDir->setText(folder);
    form->ComboOutputType->setCurrentText(standard);
    form->dropFiles({clip});
    prompts.clear();
    form->Convert();
    // The refusal comes inside Convert(), so the form is already idle when it returns and there is
    // nothing to wait for.
    EXPECT_FALSE(form->isConverting());
    ASSERT_EQ(shown().size(), 1);
    // The number of blocks needed comes from the estimate and isn't fixed here; only the words
    // around it and the disc's own 600 are.
    EXPECT_TRUE(shown().first().startsWith("The folder needs ")) << shown().first().toStdString();
    EXPECT_TRUE(shown().first().endsWith(" blocks; the disc holds 600.")) << shown().first().toStdString();
    EXPECT_EQ(lastBox().title, "Information");
    EXPECT_EQ(tree(folder), QStringList{}) << "nothing converted";
    EXPECT_EQ(QFileInfo(dvdr()).size(), 0);
    forms::forms().unload(form);
    // Delivers the pending deletions at once, so that the form is gone before the next round asks
    // for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A burn that refuses after the authoring (here the disc in the drive is
// swapped for a smaller one while the DVD is authored: smaller than the
// converted stream) keeps the authored folder, and the status names it.
TEST_F(DvdRealTest, ABurnRefusedAfterTheAuthoringKeepsTheAuthoredFolder) {
  const QString clip = work.filePath("clip.avi");
  ASSERT_TRUE(media::makeClip(clip, {.seconds = 4.0, .size = "320x240", .rate = "25", .sound = true}));
  FormVideoDVDConverter* form = maker();
  const QString folder = work.filePath("work");
  QDir().mkpath(folder);
  form->txtVideoDir->setText(folder);
  form->dropFiles({clip});
  prompts.clear();
  // Serves as the new disc's capacity and as the sign that the swap has been made, so later
  // progress reports leave the drive alone.
  qint64 limit = 0;
  auto swapDisc = [&] {
    if (limit > 0) return;
    // Rounds up to whole blocks: 4096 bytes give 2 and 4097 give 3. The authored folder holds this
    // stream and the DVD's own tables besides, so it can't fit on a disc of just this size.
    limit = (QFileInfo(folder + "/output.mpg").size() + 2047) / 2048;
    useDrives("stdio:" + dvdr() + ",media=dvd-r,blocks=" + QString::number(limit));
    form->refreshDrives();
  };
  auto* watch = new AuthoringWatch(form);
  watch->onProgress = swapDisc;
  // The direct connection runs the swap inside the report, while the build is still under way. The
  // watch is a child of the form and goes with it.
  QObject::connect(form->morvecast1, SIGNAL(TotalProcessing(double, double)), watch, SLOT(progress(double, double)),
                   Qt::DirectConnection);
  form->Convert();
  ASSERT_TRUE(form->isConverting()) << shown().join('|').toStdString();
  ASSERT_TRUE(waitIdle(form));
  // Shows that a report did arrive and the disc was swapped; otherwise the checks below would be
  // judging an ordinary burn.
  ASSERT_GT(limit, 0);
  ASSERT_EQ(shown().size(), 1);
  EXPECT_TRUE(shown().first().startsWith("Burning operation failed! Returned error is 'The folder needs "))
      << shown().first().toStdString();
  // The capacity in the message is the swapped disc's, so the burner must have measured the disc
  // anew after the authoring.
  EXPECT_TRUE(shown().first().endsWith(QStringLiteral("; the disc holds %1.'").arg(limit)))
      << shown().first().toStdString();
  const QString kept = folder + "/DVD-1/Video_Ts";
  EXPECT_EQ(shell.statusText(), "The DVD was not burned - its folder is kept: " + kept);
  EXPECT_FALSE(QFileInfo::exists(folder + "/output.mpg")) << "the job's own files go";
  EXPECT_FALSE(QFileInfo::exists(folder + "/DVD"));
  EXPECT_EQ(QFileInfo(dvdr()).size(), 0);
  int titles = 0;
  const QList<Chapter> chapters = lsdvdChapters(kept, 1, &titles);
  EXPECT_EQ(titles, 1);
  ASSERT_FALSE(chapters.isEmpty());
  EXPECT_NEAR(chapters.last().start + chapters.last().length, 4.0, 0.6);
  const std::vector<std::string> problems =
      ostrevane_test::CheckDiscStructure(std::filesystem::path(QFile::encodeName(kept).toStdString()));
  EXPECT_TRUE(problems.empty()) << (problems.empty() ? std::string() : problems.front());
  // The form is unloaded before the last check, so that its own clean-up has run by the time the
  // kept folder is looked at.
  forms::forms().unload(form);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(QFileInfo(kept + "/VIDEO_TS.IFO").isFile()) << "still there after the form goes";
}

// A Cancel clicked while the DVD is authored, early in the build or after its
// last report, is honoured before the burn: the DVD-R stays blank, the status
// says cancelled, and the finished DVD is kept as a refused burn keeps it.
TEST_F(DvdRealTest, ACancelWhileTheDvdIsAuthoredLeavesTheDiscBlank) {
  const QString clip = work.filePath("clip.avi");
  ASSERT_TRUE(media::makeClip(clip, {.seconds = 4.0, .size = "320x240", .rate = "25", .sound = true}));
  // A size of 0 alone would not reveal a disc that was opened and emptied again; an unchanged time
  // of writing rules that out as well.
  const QDateTime blank = QFileInfo(dvdr()).lastModified();
  for (const bool atTheHandOver : {true, false}) {
    SCOPED_TRACE(atTheHandOver ? "at the hand-over" : "during the build");
    FormVideoDVDConverter* form = maker();
    // Each round has its own folder, because the kept DVD stays behind and both rounds expect the
    // name DVD-1.
    const QString folder = work.filePath(atTheHandOver ? "work1" : "work2");
    QDir().mkpath(folder);
    form->txtVideoDir->setText(folder);
    form->dropFiles({clip});
    prompts.clear();
    int reports = 0;
    bool clicked = false;
    auto* watch = new AuthoringWatch(form);
    watch->onProgress = [&] {
      // Clicks once, on the first report of the build round: the count goes to 1, which is not
      // above 1. Later reports, and the whole hand-over round, return here.
      if (++reports > 1 || atTheHandOver) return;
      clicked = true;
      postClick(forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideoDVD")->btnCancel);
    };
    QObject::connect(form->morvecast1, SIGNAL(TotalProcessing(double, double)), watch,
                     SLOT(progress(double, double)), Qt::DirectConnection);
    if (atTheHandOver) {
      // The click lands after the build's last report: posted from the
      // completion event, ahead of the form's own handling of it.
      QObject::disconnect(form->morvecast1, SIGNAL(OnCompleted()), form, SLOT(morvecast1_OnCompleted()));
      // Qt calls slots in the order they were connected. The form was connected first, so it is
      // taken off and put back after the watch, which then posts its click before the form hears
      // of the completion.
      QObject::connect(form->morvecast1, SIGNAL(OnCompleted()), watch, SLOT(completed()), Qt::DirectConnection);
      QObject::connect(form->morvecast1, SIGNAL(OnCompleted()), form, SLOT(morvecast1_OnCompleted()),
                       Qt::DirectConnection);
      watch->onCompleted = [&] {
        clicked = true;
        postClick(forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialogVideoDVD")->btnCancel);
      };
    }
    form->Convert();
    ASSERT_TRUE(form->isConverting()) << shown().join('|').toStdString();
    ASSERT_TRUE(waitIdle(form));
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    EXPECT_EQ(shell.statusText(), "Conversion Cancelled");
    EXPECT_EQ(QFileInfo(dvdr()).size(), 0);
    EXPECT_EQ(QFileInfo(dvdr()).lastModified(), blank);
    // indexOf gives -1 when no line matches, so a negative result is the proof wanted here.
    EXPECT_LT(logLines().indexOf(QRegularExpression(".*burnDisc$")), 0) << "no burn began";
    EXPECT_FALSE(QFileInfo::exists(folder + "/output.mpg"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/DVD"));
    const QString kept = folder + "/DVD-1/Video_Ts";
    const QString keptLine = "The DVD was not burned - its folder is kept: " + kept;
    // The status bar ends on the cancellation, so the kept folder is looked for in the log. The
    // path is escaped because its dots and other signs would act as pattern operators.
    EXPECT_GE(logLines().indexOf(QRegularExpression(".*" + QRegularExpression::escape(keptLine) + "$")), 0);
    int titles = 0;
    const QList<Chapter> chapters = lsdvdChapters(kept, 1, &titles);
    EXPECT_EQ(titles, 1);
    ASSERT_FALSE(chapters.isEmpty());
    EXPECT_NEAR(chapters.last().start + chapters.last().length, 4.0, 0.6);
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The Video DVD burner with the real kit: a dvdauthor folder, once named
// VIDEO_TS and once "Video_Ts", burned and read back by lsdvd.
TEST_F(DvdRealTest, TheBurnerBurnsAnAuthoredFolderWhateverItsCase) {
  const QString mpg = work.filePath("movie.mpg");
  ASSERT_TRUE(media::makeMedia(mpg, {"-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=48000", "-t", "2", "-target", "ntsc-dvd"}));
  for (const QString& name : {QString("VIDEO_TS"), QString("Video_Ts")}) {
    SCOPED_TRACE(name.toStdString());
    const QString authored = work.filePath("dvdauthor-" + name);
    QString out;
    // dvdauthor takes the video standard from this variable.
    qputenv("VIDEO_FORMAT", "NTSC");
    // Two calls are needed: the first writes the title set with chapters at 0 and 1 second, the
    // second adds the disc's table of contents, VIDEO_TS.IFO, over the title sets already there.
    ASSERT_EQ(run("dvdauthor", {"-o", authored, "-t", "-c", "0,1", mpg}, &out), 0) << out.toStdString();
    ASSERT_EQ(run("dvdauthor", {"-o", authored, "-T"}, &out), 0) << out.toStdString();
    if (name != "VIDEO_TS") {
      ASSERT_TRUE(QDir().rename(authored + "/VIDEO_TS", authored + "/" + name));
    }
    // A fresh blank disc for each burn.
    const QString disc = work.filePath(name + ".iso");
    QFile(disc).open(QIODevice::WriteOnly);
    useDrives("stdio:" + disc + ",media=dvd-r,speeds=11080/5540");

    FormDvdVideoBurner* form = burner();
    form->refreshDrives();
    ASSERT_EQ(form->cmbDrives->count(), 1);
    form->txtVideoDir->setText(authored + "/" + name);
    // The burn is over when burnDisc() returns, so the results can be checked straight away.
    form->burnDisc();
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    EXPECT_EQ(shell.statusText(), "Burning is Complete!");
    int titles = 0;
    const QList<Chapter> chapters = lsdvdChapters(disc, 1, &titles);
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(chapters.size(), 2);
    ASSERT_EQ(run("7z", {"l", disc}, &out), 0);
    EXPECT_TRUE(out.contains("VIDEO_TS/VIDEO_TS.IFO")) << "the disc always carries VIDEO_TS: " << out.toStdString();
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    prompts.clear();
  }
}

// A program whose control was never registered registers the one it ships
// with on first use (the tests run beside it in the same folder).
TEST(DvdAuthoringControl, IsRegisteredOnFirstUseFromBesideTheProgram) {
  // A plain TEST without the fixture, whose SetUp would already have registered the control. The
  // new folder has no components.ini yet, so what is read from it below was written by the factory
  // call.
  QTemporaryDir dir;
  const QByteArray previous = qgetenv("VANTIRO_COMPONENT_REGISTRY");
  qputenv("VANTIRO_COMPONENT_REGISTRY", dir.filePath("components.ini").toLocal8Bit());
  std::unique_ptr<QObject> control(realAuthoringControlFactory()(nullptr));
  EXPECT_NE(control, nullptr);
  // When no control was made the left side is -1 too, so the check fails without touching a null
  // pointer.
  EXPECT_NE(control ? control->metaObject()->indexOfMethod("BuildDVDImage()") : -1, -1);
  QFile registry(dir.filePath("components.ini"));
  ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
  EXPECT_TRUE(registry.readAll().contains(FormVideoDVDConverter::kProgId));
  qputenv("VANTIRO_COMPONENT_REGISTRY", previous);
}

}  // namespace
}  // namespace vantiro::video::testing

#include "dvd_real_test.moc"
