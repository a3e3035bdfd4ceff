// A VIDEO_TS folder built through the control by name, as the DVD maker
// drives it, from an ffmpeg-made NTSC stream, read back by lsdvd and
// libdvdread.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "dvd_checker.h"
#include "vantiro/automation/create_object.h"
#include "vantiro/automation/server_exports.h"

namespace va = vantiro::automation;

namespace {

// Receives the control's events by name.
class EventLog : public QObject {
  Q_OBJECT
 public slots:
  void progress(double current, double overall) {
    overallSeen.append(overall);
    currentSeen.append(current);
    // inCall is true only while BuildDVDImage runs, so an event delivered late, for instance from
    // a queue, is counted here instead of passing unseen.
    if (!inCall) ++outsideCall;
  }
  void completed() {
    ++completions;
    if (!inCall) ++outsideCall;
  }

 public:
  bool inCall = false;
  int outsideCall = 0;
  int completions = 0;
  QList<double> overallSeen, currentSeen;
};

// One chapter as lsdvd reports it, with its length in seconds. Start times are not listed and have
// to be summed from the lengths.
struct LsdvdChapter {
  int number;
  double length;
};

class MorvecastDvdBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(QStandardPaths::findExecutable("ffmpeg").isEmpty()) << "scripts/setup installs ffmpeg";
    ASSERT_FALSE(QStandardPaths::findExecutable("lsdvd").isEmpty()) << "scripts/setup installs lsdvd";
    ASSERT_TRUE(dir_.isValid());
    const QString library = qEnvironmentVariable("VANTIRO_BIN_DIR") + "/libmorvecast.so";
    QProcess tool;
    // Registers the library, so that createObject can find the control by its program name. This
    // has to come before the first createControl.
    tool.start(qEnvironmentVariable("VANTIRO_BIN_DIR") + "/vantiro-regsvr", {library});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
  }

  // An NTSC DVD stream with navigation packs, `seconds` long.
  QString makeNtscStream(int seconds, const QString& size, const QString& bitrate) {
    // The path is the same for each call, and -y lets ffmpeg replace an earlier file without
    // asking.
    const QString path = dir_.filePath("movie.mpg");
    QProcess ffmpeg;
    // Error text goes into the same stream as the output, so readAll can show it when the exit
    // code is not 0.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // Picture and sound are both generated, so no sample file is needed. The rate 30000/1001 is
    // NTSC's 29.97 frames a second. The size and bitrates follow -target because they replace the
    // defaults it sets. The file: prefix keeps ffmpeg from reading a colon in the path as a
    // protocol name.
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=30000/1001",
                            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t",
                            QString::number(seconds), "-target", "ntsc-dvd", "-s", size, "-b:v", bitrate, "-b:a", "96k", "-y",
                            "file:" + path});
    EXPECT_TRUE(ffmpeg.waitForFinished(300000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAll().constData();
    return path;
  }

  // The DVD maker's sequence, by name: one title with chapter records, the
  // output folder, then BuildDVDImage with the events logged. The answer.
  int buildByName(QObject* control, const QString& movie, const QList<float>& starts, EventLog& log) {
    // Both are cleared first, so the title added next is title 1, the number the chapter records
    // below use.
    EXPECT_TRUE(QMetaObject::invokeMethod(control, "ClearAll"));
    EXPECT_TRUE(QMetaObject::invokeMethod(control, "RemoveAllTitleChapter"));
    bool added = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(control, "AddTitle", Q_RETURN_ARG(bool, added), Q_ARG(QString, movie)));
    EXPECT_TRUE(added);
    EXPECT_TRUE(control->setProperty("EnableAutoNextTitle", true));
    for (float start : starts) {
      int answer = 0;
      // The declared types must match the member's signature exactly, hence short and float: a
      // name call does not convert arguments.
      EXPECT_TRUE(QMetaObject::invokeMethod(control, "AddTitleChapter", Q_RETURN_ARG(int, answer), Q_ARG(short, 1),
                                            Q_ARG(float, start)));
      EXPECT_EQ(answer, 1);
    }
    const QString videoTs = dir_.filePath("DVD/VIDEO_TS");
    // The folder is made before it is set as the output folder. The build writes into VIDEO_TS,
    // while the disc readers are given its parent, DVD.
    EXPECT_TRUE(QDir().mkpath(videoTs));
    EXPECT_TRUE(control->setProperty("OutputDir", videoTs));
    // Connected by signature text, since the control is known here only as a QObject. This is why
    // EventLog needs Q_OBJECT and the moc file included at the end.
    EXPECT_TRUE(QObject::connect(control, SIGNAL(TotalProcessing(double, double)), &log,
                                 SLOT(progress(double, double))));
    EXPECT_TRUE(QObject::connect(control, SIGNAL(OnCompleted()), &log, SLOT(completed())));
    int result = 0;
    // Raised just before the build and lowered straight after, so the log can tell events inside
    // the call from later ones.
    log.inCall = true;
    EXPECT_TRUE(QMetaObject::invokeMethod(control, "BuildDVDImage", Q_RETURN_ARG(int, result)));
    log.inCall = false;
    return result;
  }

  std::unique_ptr<QObject> createControl() {
    QObject* control = nullptr;
    EXPECT_EQ(va::createObject(QStringLiteral("MORVECAST.morvecastCtrl.1"), nullptr, &control), va::S_OK);
    // The caller owns the created object. On failure the pointer stays null, which the tests check
    // before using it.
    return std::unique_ptr<QObject>(control);
  }

  // The chapters of one title as lsdvd's XML lists them.
  QList<LsdvdChapter> lsdvdChapters(const QString& disc, int title) {
    QProcess lsdvd;
    // -c asks for the chapters and -Ox for XML output.
    lsdvd.start("lsdvd", {"-c", "-Ox", disc});
    EXPECT_TRUE(lsdvd.waitForFinished(60000));
    // libdvdread may print a notice on standard output before the XML.
    const QByteArray output = lsdvd.readAllStandardOutput();
    // indexOf gives -1 when there is no XML declaration. qMax turns that into 0, so the whole
    // output is parsed and the error check below reports it.
    QXmlStreamReader xml(output.mid(qMax<qsizetype>(0, output.indexOf("<?xml"))));
    QList<LsdvdChapter> chapters;
    int track = 0;
    bool inChapter = false;
    LsdvdChapter chapter{0, 0.0};
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement()) {
        const QString name = xml.name().toString();
        if (name == u"track") track = 0;
        if (name == u"chapter") {
          inChapter = true;
          chapter = {0, 0.0};
        }
        // Tracks and chapters both number themselves with an ix element, and inChapter decides
        // which one is meant. A track's own ix must come before its chapters, or they would be
        // compared with track 0.
        if (name == u"ix") (inChapter ? chapter.number : track) = xml.readElementText().toInt();
        // A track has a length element too, so only one inside a chapter counts.
        if (name == u"length" && inChapter) chapter.length = xml.readElementText().toDouble();
      } else if (xml.isEndElement() && xml.name() == u"chapter") {
        inChapter = false;
        // Added at the closing tag, when both number and length have been read. Chapters of other
        // tracks are dropped here.
        if (track == title) chapters.append(chapter);
      }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return chapters;
  }

  QTemporaryDir dir_;
};

TEST_F(MorvecastDvdBuildTest, BuildByNameGivesTheTitleWithItsChapters) {
  const QString movie = makeNtscStream(12, "720x480", "1500k");
  const std::unique_ptr<QObject> control = createControl();
  ASSERT_TRUE(control);
  EventLog log;
  ASSERT_EQ(buildByName(control.get(), movie, {0.0f, 4.0f, 8.0f}, log), 1);
  EXPECT_EQ(log.completions, 1);
  EXPECT_EQ(log.outsideCall, 0);
  ASSERT_FALSE(log.overallSeen.isEmpty());
  // The overall percent may repeat but must not fall.
  for (qsizetype i = 1; i < log.overallSeen.size(); ++i) EXPECT_GE(log.overallSeen[i], log.overallSeen[i - 1]);
  EXPECT_DOUBLE_EQ(log.overallSeen.last(), 100.0);

  // lsdvd: one title whose three chapters start at 0, 4 and 8 seconds, to
  // within one group of pictures (18 frames).
  const QList<LsdvdChapter> chapters = lsdvdChapters(dir_.filePath("DVD"), 1);
  ASSERT_EQ(chapters.size(), 3);
  // Holds the sum of the lengths so far, which is where the next chapter starts. For chapter 3 it
  // is the lengths of chapters 1 and 2, about 4 + 4 = 8 seconds.
  double start = 0.0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chapters[i].number, i + 1);
    // Chapters can begin only where a group of pictures does. 18 frames at 29.97 a second last
    // 0.601 seconds, so 0.61 allows for one group.
    EXPECT_NEAR(start, 4.0 * i, 0.61) << "chapter " << i + 1;
    start += chapters[i].length;
  }
  // After the loop the sum is the whole title, which catches a last chapter that was cut short.
  EXPECT_NEAR(start, 12.0, 0.61);

  // The engine's own checker: libdvdread finds nothing wrong, and libdvdnav
  // plays the title through its three parts.
  const std::filesystem::path folder = QFile::encodeName(dir_.filePath("DVD/VIDEO_TS")).toStdString();
  const std::vector<std::string> problems = ostrevane_test::CheckDiscStructure(folder);
  EXPECT_TRUE(problems.empty()) << (problems.empty() ? std::string() : problems.front());
  const ostrevane_test::PlayTrace trace = ostrevane_test::PlayDisc(folder, {}, 1, 1'000'000);
  EXPECT_EQ(trace.error, "");
  for (const char* part : {"title 1 part 1", "title 1 part 2", "title 1 part 3"})
    EXPECT_NE(std::find(trace.cells.begin(), trace.cells.end(), part), trace.cells.end()) << part;

  // libdvdread: the IFOs open and describe the same.
  dvd_reader_t* dvd = DVDOpen(QFile::encodeName(dir_.filePath("DVD")).constData());
  ASSERT_NE(dvd, nullptr);
  // Title set 0 means the video manager, VIDEO_TS.IFO, whose title table lists the disc's titles.
  ifo_handle_t* vmg = ifoOpen(dvd, 0);
  ASSERT_NE(vmg, nullptr);
  ASSERT_NE(vmg->tt_srpt, nullptr);
  EXPECT_EQ(vmg->tt_srpt->nr_of_srpts, 1);
  EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 3);
  // The title table also says which title set holds title 1, so the second IFO is opened by that
  // number and not by a fixed one.
  ifo_handle_t* vts = ifoOpen(dvd, vmg->tt_srpt->title[0].title_set_nr);
  EXPECT_NE(vts, nullptr);
  // The IFO handles read through the disc handle, so they are closed before DVDClose. ifoOpen may
  // have given null after a failed EXPECT, hence the test.
  if (vts) ifoClose(vts);
  ifoClose(vmg);
  DVDClose(dvd);
}

TEST_F(MorvecastDvdBuildTest, NinetyNineChapterRecordsBuild) {
  // 200 seconds leave room for the last record, which starts at 2 x 98 = 196. The small picture
  // and low bitrate keep the long stream cheap to make.
  const QString movie = makeNtscStream(200, "352x240", "300k");
  const std::unique_ptr<QObject> control = createControl();
  ASSERT_TRUE(control);
  QList<float> starts;
  // The records lie exactly two seconds apart, the closest spacing that is accepted, so the count
  // and the spacing are both at their limits.
  for (int i = 0; i < 99; ++i) starts.append(2.0f * i);
  EventLog log;
  ASSERT_EQ(buildByName(control.get(), movie, starts, log), 1);
  EXPECT_EQ(log.completions, 1);
  EXPECT_EQ(lsdvdChapters(dir_.filePath("DVD"), 1).size(), 99);
  const std::vector<std::string> problems =
      ostrevane_test::CheckDiscStructure(QFile::encodeName(dir_.filePath("DVD/VIDEO_TS")).toStdString());
  EXPECT_TRUE(problems.empty()) << (problems.empty() ? std::string() : problems.front());
}

}  // namespace

#include "dvd_build_test.moc"
