// A VIDEO_TS folder built through the control by name, as the DVD maker
// drives it, from an ffmpeg-made NTSC stream, read back by lsdvd and
// libdvdread.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>
#include <ostrevane/ostrevane.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "vantiro/automation/create_object.h"
#include "vantiro/automation/server_exports.h"

namespace va = vantiro::automation;

namespace {

// The engine answers every build, even of an empty model, with this code
// until its build steps exist.
constexpr int kBuildStepsMissing = ostrevane::kErrInternalLast;

bool engineBuildsYet() {
  QTemporaryDir folder;
  CTolvaringAPI probe;
  probe.SetOutputDir(reinterpret_cast<const char16_t*>(folder.path().utf16()));
  // A real build refuses a model without titles before writing anything.
  return probe.Build(nullptr) != kBuildStepsMissing;
}

// Receives the control's events by name.
class EventLog : public QObject {
  Q_OBJECT
 public slots:
  void progress(double current, double overall) {
    overallSeen.append(overall);
    currentSeen.append(current);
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

struct LsdvdChapter {
  int number;
  double length;
};

class DvdBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engineBuildsYet())
      GTEST_SKIP() << "the engine's Build is not built yet (it answers " << kBuildStepsMissing
                   << " even for an empty model)";
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty() || QStandardPaths::findExecutable("lsdvd").isEmpty())
      GTEST_SKIP() << "ffmpeg and lsdvd are needed";
    ASSERT_TRUE(dir_.isValid());
    const QString library = qEnvironmentVariable("VANTIRO_BIN_DIR") + "/libmorvecast.so";
    QProcess tool;
    tool.start(qEnvironmentVariable("VANTIRO_BIN_DIR") + "/vantiro-regsvr", {library});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
  }

  // A 12-second NTSC DVD stream with navigation packs.
  QString makeNtscStream() {
    const QString path = dir_.filePath("movie.mpg");
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001",
                            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "12", "-target",
                            "ntsc-dvd", "-b:v", "1500k", "-y", "file:" + path});
    EXPECT_TRUE(ffmpeg.waitForFinished(120000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAll().constData();
    return path;
  }

  QList<LsdvdChapter> lsdvdChapters(const QString& disc, int title) {
    QProcess lsdvd;
    lsdvd.start("lsdvd", {"-c", "-Ox", disc});
    EXPECT_TRUE(lsdvd.waitForFinished(60000));
    QXmlStreamReader xml(lsdvd.readAllStandardOutput());
    QList<LsdvdChapter> chapters;
    int currentTitle = 0;
    LsdvdChapter chapter{0, 0.0};
    QString element;
    while (!xml.atEnd()) {
      switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
          element = xml.name().toString();
          if (element == "chapter") chapter = {0, 0.0};
          break;
        case QXmlStreamReader::Characters: {
          const QString text = xml.text().toString().trimmed();
          if (text.isEmpty()) break;
          if (element == "ix" && xml.isCharacters()) {
            // <ix> is the title number in <track>, the chapter number in <chapter>.
            if (chapter.number == 0 && chapters.isEmpty() && currentTitle == 0) currentTitle = text.toInt();
            chapter.number = text.toInt();
          }
          if (element == "length") chapter.length = text.toDouble();
          break;
        }
        case QXmlStreamReader::EndElement:
          if (xml.name() == u"chapter" && currentTitle == title) chapters.append(chapter);
          if (xml.name() == u"track") currentTitle = -1;
          element.clear();
          break;
        default:
          break;
      }
    }
    return chapters;
  }

  QTemporaryDir dir_;
};

TEST_F(DvdBuildTest, BuildByNameGivesTheTitleWithItsChapters) {
  const QString movie = makeNtscStream();
  QObject* control = nullptr;
  ASSERT_EQ(va::createObject(QStringLiteral("MORVECAST.morvecastCtrl.1"), nullptr, &control), va::S_OK);
  std::unique_ptr<QObject> owner(control);

  // The DVD maker's sequence.
  ASSERT_TRUE(QMetaObject::invokeMethod(control, "ClearAll"));
  ASSERT_TRUE(QMetaObject::invokeMethod(control, "RemoveAllTitleChapter"));
  bool added = false;
  ASSERT_TRUE(QMetaObject::invokeMethod(control, "AddTitle", Q_RETURN_ARG(bool, added), Q_ARG(QString, movie)));
  ASSERT_TRUE(added);
  ASSERT_TRUE(control->setProperty("EnableAutoNextTitle", true));
  for (float start : {0.0f, 4.0f, 8.0f}) {
    int answer = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "AddTitleChapter", Q_RETURN_ARG(int, answer), Q_ARG(short, 1),
                                          Q_ARG(float, start)));
    ASSERT_EQ(answer, 1);
  }
  const QString videoTs = dir_.filePath("DVD/VIDEO_TS");
  ASSERT_TRUE(QDir().mkpath(videoTs));
  ASSERT_TRUE(control->setProperty("OutputDir", videoTs));

  EventLog log;
  ASSERT_TRUE(QObject::connect(control, SIGNAL(TotalProcessing(double, double)), &log, SLOT(progress(double, double))));
  ASSERT_TRUE(QObject::connect(control, SIGNAL(OnCompleted()), &log, SLOT(completed())));
  int result = 0;
  log.inCall = true;
  ASSERT_TRUE(QMetaObject::invokeMethod(control, "BuildDVDImage", Q_RETURN_ARG(int, result)));
  log.inCall = false;
  ASSERT_EQ(result, 1);
  EXPECT_EQ(log.completions, 1);
  EXPECT_EQ(log.outsideCall, 0);
  ASSERT_FALSE(log.overallSeen.isEmpty());
  for (qsizetype i = 1; i < log.overallSeen.size(); ++i) EXPECT_GE(log.overallSeen[i], log.overallSeen[i - 1]);
  EXPECT_DOUBLE_EQ(log.overallSeen.last(), 100.0);

  // lsdvd: one title, three chapters of about four seconds.
  const QList<LsdvdChapter> chapters = lsdvdChapters(dir_.filePath("DVD"), 1);
  ASSERT_EQ(chapters.size(), 3);
  for (const LsdvdChapter& chapter : chapters) EXPECT_NEAR(chapter.length, 4.0, 0.6) << chapter.number;

  // libdvdread: the IFOs open and describe the same.
  dvd_reader_t* dvd = DVDOpen(QFile::encodeName(dir_.filePath("DVD")).constData());
  ASSERT_NE(dvd, nullptr);
  ifo_handle_t* vmg = ifoOpen(dvd, 0);
  ASSERT_NE(vmg, nullptr);
  ASSERT_NE(vmg->tt_srpt, nullptr);
  EXPECT_EQ(vmg->tt_srpt->nr_of_srpts, 1);
  EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 3);
  ifo_handle_t* vts = ifoOpen(dvd, vmg->tt_srpt->title[0].title_set_nr);
  EXPECT_NE(vts, nullptr);
  if (vts) ifoClose(vts);
  ifoClose(vmg);
  DVDClose(dvd);
}

}  // namespace

#include "dvd_build_test.moc"
