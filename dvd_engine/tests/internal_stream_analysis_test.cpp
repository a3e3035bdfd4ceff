// CVobSource::Analyze on synthetic streams (the checks and the rules of the
// VOBU, chapter, part and cell tables) and on streams made by ffmpeg.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>

#include "error_context.h"
#include "ostrevane/error_codes.h"
#include "stream_fixtures.h"
#include "synthetic_stream.h"
#include "vob_source.h"

namespace ostrevane {
namespace {

using ostrevane_test::ProgressRecorder;
using ostrevane_test::SequenceHeader;
using ostrevane_test::StreamSpec;
using ostrevane_test::SyntheticStream;
using ostrevane_test::U16;

// Runs CVobSource::Analyze on files written for each test and checks the resulting VOBU, cell,
// chapter and part tables, the stream attributes, the progress reports and the errors. The fixture
// saves a SyntheticStream, installs a recorder as the current build's progress receiver and
// analyses the file into one shared source. Several tests analyse more than once with that source,
// so each run must replace or clear the result of the last; after a failure cellCount is -1. Time
// stamps count 90 kHz ticks, so 45000 is half a second. The last part repeats the main checks on
// files encoded by ffmpeg.
constexpr int64_t kFirstPts = 9000;  // 0.1 s
constexpr int64_t kHalfSecond = 45000;

class EngineAnalyzeTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = ostrevane_test::FreshTestDir().string(); }

  // Leaves the saved file's name in path, which the tests compare with the name in the error
  // context and use to cut the file during a run.
  int32_t AnalyzeStream(const SyntheticStream& stream, int32_t chapters = 1, const double* starts = nullptr,
                        bool isMenu = false) {
    path = dir + "/source.mpg";
    stream.Save(path);
    return AnalyzePath(path, chapters, starts, isMenu);
  }
  int32_t AnalyzePath(const std::string& file, int32_t chapters = 1, const double* starts = nullptr,
                      bool isMenu = false) {
    source.fileName = U16(file);
    // The scope must be alive while Analyze runs, since it routes the reports to the recorder. The
    // 2 passed below is the title index that those reports carry.
    CurrentBuildScope scope(progress);
    return source.Analyze(chapters, starts, isMenu ? VobKind::kTitleMenu : VobKind::kMovie, 2);
  }
  // A sparse file of 'bytes' whose first sectors hold a VOBU and, when asked,
  // whose last sector is a navigation pack.
  void MakeSparse(uint64_t bytes, bool navAtEnd) {
    path = dir + "/sparse.mpg";
    SyntheticStream head;
    head.Vobu(kFirstPts, 1);
    head.Save(path);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes)), 0);
    if (navAtEnd) {
      SyntheticStream tail;
      tail.Nav();
      const int fd = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, tail.Bytes().data(), 2048, static_cast<off_t>(bytes - 2048)), 2048);
      ::close(fd);
    }
  }
  // VOBUs every half second from 0.1 s.
  static SyntheticStream HalfSecondVobus(int count) {
    SyntheticStream s;
    for (int i = 0; i < count; ++i) {
      // Vobu(pts, n) writes n + 2 sectors, as the sector numbers in VobuTable show, so each VOBU
      // here has 4 and VOBU k starts at sector 4k.
      s.Vobu(kFirstPts + i * kHalfSecond, 2);
    }
    return s;
  }

  std::string dir;
  std::string path;
  CVobSource source;
  ProgressRecorder progress;
};

TEST_F(EngineAnalyzeTest, FileChecksNameTheFile) {
  struct Case {
    size_t bytes;
    int32_t result;
  };
  // 2047 and 2049 are not whole sectors. Zero bytes is a multiple of 2048, so an empty file passes
  // that check and is refused for its content.
  for (const Case& c : {Case{2047, kErrBadMpegSize}, Case{2049, kErrBadMpegSize}, Case{0, kErrBadMpegStream}}) {
    path = dir + "/sized.mpg";
    ostrevane_test::WriteBytes(path, std::vector<uint8_t>(c.bytes, 0));
    // Clears the name, so that a match after the call cannot be left over from the case before.
    SetErrorFile(u"");
    EXPECT_EQ(AnalyzePath(path), c.result) << c.bytes;
    EXPECT_EQ(TheErrorContext().fileName, U16(path)) << c.bytes;
    EXPECT_EQ(source.cellCount, -1);
  }
  EXPECT_EQ(AnalyzePath(dir + "/missing.mpg"), kErrFileMissing);
  EXPECT_EQ(TheErrorContext().fileName, U16(dir + "/missing.mpg"));
}

TEST_F(EngineAnalyzeTest, ChapterTimesMustBeGivenForMoreThanOneChapter) {
  // A bad argument is not the file's fault, so the marker name must survive the call.
  SetErrorFile(u"unchanged");
  EXPECT_EQ(AnalyzeStream(HalfSecondVobus(3), 2, nullptr), kErrInvalidChapterStartTime);
  EXPECT_EQ(TheErrorContext().fileName, u"unchanged");
}

TEST_F(EngineAnalyzeTest, InvalidStreamsAreRefusedWithTheFileInTheContext) {
  struct Case {
    const char* name;
    SyntheticStream stream;
    int32_t result;
  };
  const SequenceHeader hd{1920, 1080, 3, 4};
  const SequenceHeader palAt30{720, 576, 2, 4};
  const SequenceHeader badRate{720, 480, 2, 5};
  std::vector<Case> cases;
  cases.push_back({"no navigation pack", SyntheticStream().Video(kFirstPts).Video(-1), kErrBadMpegStream});
  cases.push_back({"1920x1080", SyntheticStream().Vobu(kFirstPts, 1, hd), kErrBadResolution});
  cases.push_back({"PAL at 29.97", SyntheticStream().Vobu(kFirstPts, 1, palAt30), kErrFpsMismatch});
  cases.push_back({"frame rate code 5", SyntheticStream().Vobu(kFirstPts, 1, badRate), kErrBadFps});
  cases.push_back({"first video pack without PTS",
                   SyntheticStream().Vobu(kFirstPts).Nav().Video(-1).Video(-1), kErrBadMpegStream});
  SyntheticStream notNav;
  notNav.Nav().Video(kFirstPts);
  // Byte 1027 is the stream id of the second packet in the navigation pack, the DSI.
  notNav.Bytes()[1024 + 3] = 0xE0;  // a system header followed by other packets
  cases.push_back({"system header without PCI and DSI", notNav, kErrBadMpegStream});
  for (const Case& c : cases) {
    SetErrorFile(u"");
    EXPECT_EQ(AnalyzeStream(c.stream), c.result) << c.name;
    EXPECT_EQ(TheErrorContext().fileName, U16(path)) << c.name;
  }
}

TEST_F(EngineAnalyzeTest, VobuTable) {
  SyntheticStream s;
  // This sector belongs to no VOBU, so the first one starts at sector 1, yet it counts in
  // fileSize.
  s.Padding();  // before the first navigation pack
  s.Vobu(kFirstPts, 2);
  s.Nav().Ac3(0, 2, false).Ac3(0, 2, false);  // a VOBU without video
  s.Vobu(kFirstPts + 2 * kHalfSecond, 1).Padding();
  s.Nav();  // in the last sector
  ASSERT_EQ(AnalyzeStream(s), 0);
  ASSERT_EQ(source.cellCount, 1);
  const std::vector<VobuInfo>& v = source.cells[0].vobus;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].navSector, 1);
  EXPECT_EQ(v[0].lastSector, 4);
  EXPECT_EQ(v[0].lastVideoSector, 4);
  EXPECT_EQ(v[0].StartPts(), kFirstPts);
  EXPECT_DOUBLE_EQ(v[0].StartTime(), 0.1);
  EXPECT_EQ(v[1].navSector, 5);
  EXPECT_EQ(v[1].hasVideo, 0);
  // A VOBU without video has no start of its own: the time reads -1 and the time stamp 0.
  EXPECT_DOUBLE_EQ(v[1].StartTime(), -1.0);
  EXPECT_EQ(v[1].StartPts(), 0u);
  EXPECT_EQ(v[2].navSector, 8);
  EXPECT_EQ(v[2].lastVideoSector, 10);
  EXPECT_EQ(v[2].lastSector, 11);
  EXPECT_EQ(v[3].navSector, 12);
  EXPECT_EQ(v[3].lastSector, 12);
  EXPECT_EQ(source.cells[0].lastVideoVobu, 2);
  // The span runs from the first VOBU's start to that of the last VOBU with video, 2 x 0.5 s, plus
  // a fixed 0.4 s for that VOBU. The trailing navigation pack adds nothing.
  EXPECT_NEAR(source.cells[0].duration, 1.0 + 0.4, 1e-9);
  EXPECT_EQ(source.fileSize, 13u * 2048);
  EXPECT_EQ(source.audioStreamCount, 1);
  EXPECT_EQ(source.audioStreams[0].coding, kAudioAc3);
}

TEST_F(EngineAnalyzeTest, TheSequenceHeaderCheckSkipsVideoPacksWithoutOne) {
  SyntheticStream s;
  const SequenceHeader pal{720, 576, 3, 3};
  // The first video pack carries the time stamp but no sequence header, so the attributes must
  // come from the second.
  s.Nav().Video(kFirstPts).Video(-1, &pal).Video(-1);
  ASSERT_EQ(AnalyzeStream(s), 0);
  EXPECT_EQ(source.video.standard, kPal);
  EXPECT_EQ(source.video.aspect, kAspect16x9);
}

TEST_F(EngineAnalyzeTest, WithoutASequenceHeaderTheAttributesStayCleared) {
  SyntheticStream s;
  s.Nav().Video(kFirstPts).Ac3(0, 2, false);
  ASSERT_EQ(AnalyzeStream(s), 0);
  EXPECT_EQ(source.video.standard, 0);
  EXPECT_EQ(source.video.resolution, 0);
  EXPECT_EQ(source.video.aspect, 0);
  EXPECT_EQ(source.video.mpegVersion, 2);
  // A cell of one VOBU lasts 0, without the 0.4 s that a longer cell gets for its last VOBU.
  EXPECT_EQ(source.cells[0].duration, 0.0);
}

TEST_F(EngineAnalyzeTest, AStreamWithoutVideoIsRefused) {
  struct Case {
    const char* name;
    SyntheticStream stream;
    bool isMenu;
  };
  std::vector<Case> cases;
  cases.push_back({"AC-3 only", SyntheticStream().Nav().Ac3(0, 2, false).Ac3(0, 2, false), false});
  cases.push_back({"LPCM in several VOBUs", SyntheticStream().Nav().Lpcm(0, 0, 0, 2).Nav().Lpcm(0, 0, 0, 2), false});
  // A menu gets no exception: it needs video as much as a movie does.
  cases.push_back({"a menu of subpicture and padding", SyntheticStream().Nav().Subpicture(0).Padding(), true});
  for (const Case& c : cases) {
    SetErrorFile(u"");
    EXPECT_EQ(AnalyzeStream(c.stream, 1, nullptr, c.isMenu), kErrBadMpegStream) << c.name;
    EXPECT_EQ(TheErrorContext().fileName, U16(path)) << c.name;
    EXPECT_EQ(source.cellCount, -1) << c.name;
  }
}

TEST_F(EngineAnalyzeTest, AStreamThatShrinksWhileItIsReadIsAReadError) {
  // 60 VOBUs of 4 sectors: the analysis reads them in several blocks, and the
  // file is cut while the first block is classified.
  struct Case {
    const char* name;
    double keep;  // of the file's length
    int32_t chapters;
  };
  const double starts[] = {0.0, 28.0};  // VOBU 57 of 60
  for (const Case& c : {Case{"mid-pack at 90 %", 0.9, 1}, Case{"on a pack, before the last chapter", 0.5, 2},
                        Case{"to nothing", 0.0, 1}}) {
    const SyntheticStream stream = HalfSecondVobus(60);
    // The integer division rounds down to whole packs. The file has 240 sectors, so 0.9 keeps 216
    // plus 1000 bytes of the next pack, and 0.5 keeps 120, well before VOBU 57 at sector 228.
    // Comparing with 0.9 is exact because both come from the same literal.
    const auto cut = static_cast<off_t>(static_cast<double>(stream.Bytes().size()) * c.keep) / 2048 * 2048 +
                     (c.keep == 0.9 ? 1000 : 0);
    bool done = false;
    // The callback refers to done and cut of this pass, so it has to be set again in each pass.
    // Waiting for more than 5 % makes the cut fall after reading has begun.
    progress.onReport = [&](const ProgressRecorder::Report& report) {
      if (!done && report.percent > 5.0) {
        done = true;
        ASSERT_EQ(::truncate(path.c_str(), cut), 0);
      }
    };
    SetErrorFile(u"");
    EXPECT_EQ(AnalyzeStream(stream, c.chapters, starts), kErrReadFailed) << c.name;
    EXPECT_TRUE(done) << c.name;
    EXPECT_EQ(TheErrorContext().fileName, U16(path)) << c.name;
    EXPECT_EQ(source.cellCount, -1) << c.name;
  }
}

// VOBUs every half second whose time stamps start at 'first' on the stream's
// 33-bit clock, wrapping where it does.
SyntheticStream HalfSecondVobusFrom(int64_t first, int count) {
  SyntheticStream s;
  for (int i = 0; i < count; ++i) {
    // The modulo keeps each stamp within 33 bits, as a real stream's clock would.
    s.Vobu((first + i * kHalfSecond) % (int64_t{1} << 33), 2);
  }
  return s;
}

TEST_F(EngineAnalyzeTest, TimeStampsKeepAll33BitsAndRunOnAcrossTheWrap) {
  constexpr int64_t kWrap = int64_t{1} << 33;
  struct Case {
    const char* name;
    int64_t first;
  };
  // A chapter begins at the first VOBU strictly after its time: 1.0 s is VOBU 2's own start, so it
  // takes VOBU 3; 4.2 s takes VOBU 9 at 4.5 s; 6.0 s is VOBU 12, so it takes 13.
  const double starts[] = {0.0, 1.0, 4.2, 6.0};
  for (const Case& c : {Case{"near zero", kFirstPts}, Case{"above 32 bits", (int64_t{1} << 32) + 12345},
                        Case{"wrapping after 3 VOBUs", kWrap - 3 * kHalfSecond + 100},
                        Case{"wrapping at the last VOBU", kWrap - 15 * kHalfSecond}}) {
    ASSERT_EQ(AnalyzeStream(HalfSecondVobusFrom(c.first, 16), 4, starts), 0) << c.name;
    // The same chapters, cells and durations wherever the clock stands.
    ASSERT_EQ(source.cellCount, 4) << c.name;
    const int32_t firstVobus[] = {0, 3, 9, 13};
    const double durations[] = {1.5, 3.0, 2.0, 1.0 + 0.4};
    for (int k = 0; k < 4; ++k) {
      const CellInfo& cell = source.cells[static_cast<size_t>(k)];
      EXPECT_EQ(cell.vobus.front().navSector, firstVobus[k] * 4) << c.name << " cell " << k;
      EXPECT_NEAR(cell.duration, durations[k], 1e-6) << c.name << " cell " << k;
      for (size_t v = 1; v < cell.vobus.size(); ++v) {
        // startTicks runs on across the wrap: the step stays 45000 even where the stamp falls from
        // near 2^33 to near zero.
        EXPECT_EQ(cell.vobus[v].startTicks - cell.vobus[v - 1].startTicks, kHalfSecond) << c.name;
      }
    }
    // The navigation packs keep the stream's own low 32 bits.
    const int64_t last = (c.first + 15 * kHalfSecond) % kWrap;
    // StartPts drops bit 32: a first stamp of 2^32 + 12345 gives 12345 + 675000 = 687345 for VOBU
    // 15.
    EXPECT_EQ(source.cells[3].vobus.back().StartPts(), static_cast<uint32_t>(last)) << c.name;
  }
}

TEST_F(EngineAnalyzeTest, TimeStampsThatJumpBackAreRefused) {
  SyntheticStream s = HalfSecondVobus(4);
  // The fourth VOBU starts 1.5 s into the stream and this one at 0.5 s, a step back of one second.
  s.Vobu(kFirstPts + kHalfSecond, 2);  // back to the second VOBU's time
  SetErrorFile(u"");
  EXPECT_EQ(AnalyzeStream(s), kErrBadMpegStream);
  EXPECT_EQ(TheErrorContext().fileName, U16(path));

  // Forward by more than half the clock reads as a jump back across the wrap.
  SyntheticStream far = HalfSecondVobus(2);
  // The step from the VOBU before is exactly 2^32 ticks, half of the 2^33 range, and that is
  // already refused.
  far.Vobu(kFirstPts + (int64_t{1} << 32) + kHalfSecond, 2);
  EXPECT_EQ(AnalyzeStream(far), kErrBadMpegStream);
}

TEST_F(EngineAnalyzeTest, AudioComesFromTheFirstPackOfStreamZero) {
  SyntheticStream s;
  // The first AC-3 pack is stream 1 and does not count. The LPCM pack is the first of stream 0, so
  // it decides, and the later AC-3 pack of stream 0 changes nothing.
  s.Vobu(kFirstPts).Subpicture(0).Ac3(1, 7, true).Lpcm(0, 1, 0, 2).Ac3(0, 2, false);
  ASSERT_EQ(AnalyzeStream(s), 0);
  EXPECT_EQ(source.audioStreamCount, 1);
  EXPECT_EQ(source.audioStreams[0].coding, kAudioLpcm);
  EXPECT_EQ(source.audioStreams[0].quantization, kQuant20);
  EXPECT_EQ(source.audioStreams[1].coding, kAudioNone);

  SyntheticStream silent;
  silent.Vobu(kFirstPts).Subpicture(0).Ac3(1, 2, false);
  ASSERT_EQ(AnalyzeStream(silent), 0);
  // The same source held LPCM a moment ago, so this also shows that a new run clears the old audio
  // entry.
  EXPECT_EQ(source.audioStreamCount, 0);
  EXPECT_EQ(source.audioStreams[0].coding, kAudioNone);
}

TEST_F(EngineAnalyzeTest, ChaptersBeginStrictlyAfterTheirStartTime) {
  // VOBUs start 0, 0.5, 1.0, ... 3.5 s after the first.
  const double starts[] = {0.0, 1.0, 1.2, 2.6};
  ASSERT_EQ(AnalyzeStream(HalfSecondVobus(8), 4, starts), 0);
  // 1.0 lands exactly on VOBU 2, so the chapter begins at VOBU 3; 1.2 falls
  // in VOBU 3 too, so it takes VOBU 4; 2.6 begins at VOBU 6.
  ASSERT_EQ(source.cellCount, 4);
  const int32_t firstVobus[] = {0, 3, 4, 6};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(source.cells[c].vobus.front().navSector, firstVobus[c] * 4) << c;  // 4 sectors per VOBU
    EXPECT_EQ(source.chapters[c].cellIndex, c);
    EXPECT_EQ(source.cells[c].cellInPart, c);
    EXPECT_EQ(source.cells[c].partIndex, 0);
  }
  // VOBUs 0 to 2 make the first cell, 1.5 s. The others hold VOBU 3, VOBUs 4 and 5, and VOBUs 6
  // and 7; only the last cell gets the extra 0.4 s.
  EXPECT_EQ(source.cells[0].VobuCount(), 3);
  EXPECT_NEAR(source.cells[0].duration, 1.5, 1e-9);
  EXPECT_NEAR(source.cells[1].duration, 0.5, 1e-9);
  EXPECT_NEAR(source.cells[2].duration, 1.0, 1e-9);
  EXPECT_NEAR(source.cells[3].duration, 0.5 + 0.4, 1e-9);
  EXPECT_EQ(source.chapterCount, 4);
  EXPECT_EQ(source.ChapterCells(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(source.partCount, 1);

  // 3.5 s is the start of VOBU 7, the last one, so no later VOBU is left for the chapter to begin
  // at.
  const double beyond[] = {0.0, 3.5};
  EXPECT_EQ(AnalyzeStream(HalfSecondVobus(8), 2, beyond), kErrChapterBeyondMovie);
}

TEST_F(EngineAnalyzeTest, AOneVobuMenuLastsZero) {
  SyntheticStream s;
  s.Vobu(kFirstPts, 5);
  ASSERT_EQ(AnalyzeStream(s, 1, nullptr, true), 0);
  ASSERT_EQ(source.cellCount, 1);
  EXPECT_EQ(source.cells[0].VobuCount(), 1);
  EXPECT_EQ(source.cells[0].duration, 0.0);
  EXPECT_EQ(source.cells[0].lastVideoVobu, 0);
  EXPECT_EQ(progress.reports.front().phase, 3);  // a title menu's analysis
}

TEST_F(EngineAnalyzeTest, SizeLimitsOnSparseFiles) {
  // A menu of exactly the part limit is refused, while a movie of that size is accepted and fills
  // a single part.
  MakeSparse(kPartLimitBytes, false);
  EXPECT_EQ(AnalyzePath(path, 1, nullptr, true), kErrMenuTooLarge);
  EXPECT_EQ(TheErrorContext().fileName, U16(path));

  MakeSparse(kSourceLimitBytes, false);
  EXPECT_EQ(AnalyzePath(path), kErrMpegTooLarge);
  EXPECT_EQ(TheErrorContext().fileName, U16(path));

  // One sector less passes the size checks: stop it at its first pack report.
  MakeSparse(kSourceLimitBytes - 2048, false);
  progress.reports.clear();
  // Cancelling proves that the size checks were passed without reading the whole sparse file.
  progress.cancelAtReport = 1;
  EXPECT_EQ(AnalyzePath(path), kCancelled);
  EXPECT_EQ(source.cellCount, -1);
}

TEST_F(EngineAnalyzeTest, PartsOfAtMostOneGibibyte) {
  MakeSparse(kPartLimitBytes, true);
  ASSERT_EQ(AnalyzePath(path), 0);
  EXPECT_EQ(source.partCount, 1);
  EXPECT_EQ(source.cellCount, 1);

  // One sector more: the VOBU in the last sector no longer fits the first part.
  MakeSparse(kPartLimitBytes + 2048, true);
  ASSERT_EQ(AnalyzePath(path), 0);
  EXPECT_EQ(source.partCount, 2);
  EXPECT_EQ(source.partStarts[1], 1);
  ASSERT_EQ(source.cellCount, 2);
  EXPECT_EQ(source.cells[1].partIndex, 1);
  EXPECT_EQ(source.cells[1].cellInPart, 0);
  EXPECT_EQ(source.cells[1].vobus.front().navSector, static_cast<int32_t>(kPartLimitBytes / 2048));
}

TEST_F(EngineAnalyzeTest, ProgressStartsAtZeroEndsAtHundredAndMovesInTenthsOfAPercent) {
  SyntheticStream s;
  // 600 VOBUs of 8 sectors make 4800 packs, far more than the 1000 steps of 0.1 %, so reporting
  // every pack would break the limit of 1002 below: the steps plus the first and last report.
  for (int i = 0; i < 600; ++i) {
    s.Vobu(kFirstPts + i * kHalfSecond, 6);
  }
  ASSERT_EQ(AnalyzeStream(s), 0);
  ASSERT_GE(progress.reports.size(), 3u);
  EXPECT_EQ(progress.reports.front().percent, 0.0);
  EXPECT_EQ(progress.reports.back().percent, 100.0);
  EXPECT_LE(progress.reports.size(), 1002u);
  // The closing report of 100 % is left out, since it may follow the one before it by less than a
  // step.
  for (size_t i = 1; i + 1 < progress.reports.size(); ++i) {
    EXPECT_GE(progress.reports[i].percent - progress.reports[i - 1].percent, 0.1 - 1e-9) << i;
  }
  for (const auto& r : progress.reports) {
    EXPECT_EQ(r.phase, 5);
    EXPECT_EQ(r.titleIndex, 2);
  }
}

TEST_F(EngineAnalyzeTest, CancellingReleasesTheResult) {
  // Stops once at the very first report and once after some packs have been read; neither may
  // leave a partial cell table.
  for (int at : {0, 3}) {
    progress.reports.clear();
    progress.cancelAtReport = at;
    EXPECT_EQ(AnalyzeStream(HalfSecondVobus(200)), kCancelled) << at;
    EXPECT_EQ(source.cellCount, -1) << at;
    EXPECT_TRUE(source.cells.empty()) << at;
  }
}

// Streams made by ffmpeg: attributes, VOBUs, cells and durations.
struct FixtureCase {
  StreamSpec spec;
  int standard, resolution, aspect, coding, channels, quantization;
  int vobus;
  double frameSeconds;  // one GOP
};

class EngineFfmpegStreams : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(EngineFfmpegStreams, AttributesVobusCellsAndDurations) {
  if (ostrevane_test::FindProgram("ffmpeg").empty()) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const FixtureCase& c = GetParam();
  const std::string dir = ostrevane_test::FreshTestDir().string();
  const std::string file = ostrevane_test::MakeDvdStream(dir, "movie.mpg", c.spec).string();
  ASSERT_FALSE(file.empty());
  CVobSource source;
  source.fileName = U16(file);
  const double starts[] = {0.0, 1.0};
  // Called directly, with no CurrentBuildScope in this test, so the analysis also has to run
  // without a progress receiver.
  ASSERT_EQ(source.Analyze(2, starts, VobKind::kMovie, 0), 0);
  EXPECT_EQ(source.video.standard, c.standard);
  EXPECT_EQ(source.video.resolution, c.resolution);
  EXPECT_EQ(source.video.aspect, c.aspect);
  EXPECT_EQ(source.audioStreamCount, 1);
  EXPECT_EQ(source.audioStreams[0].coding, c.coding);
  EXPECT_EQ(source.audioStreams[0].channels, c.channels);
  EXPECT_EQ(source.audioStreams[0].quantization, c.quantization);
  EXPECT_EQ(source.TotalVobuCount(), c.vobus);
  EXPECT_EQ(source.partCount, 1);
  ASSERT_EQ(source.cellCount, 2);
  // Chapter 2 begins at the first VOBU after 1.0 s.
  const auto expectedFirst = static_cast<int32_t>(std::floor(1.0 / c.frameSeconds)) + 1;
  EXPECT_EQ(source.cells[0].VobuCount(), expectedFirst);
  EXPECT_NEAR(source.cells[0].duration, expectedFirst * c.frameSeconds, 0.002);
  // The last cell again ends 0.4 s after its last VOBU's start: (6 - 1 - 2) x 0.5005 + 0.4 =
  // 1.9015 s for NTSC and (7 - 1 - 3) x 0.48 + 0.4 = 1.84 s for PAL.
  EXPECT_NEAR(source.cells[1].duration, (c.vobus - 1 - expectedFirst) * c.frameSeconds + 0.4, 0.002);
  EXPECT_EQ(source.chapters[1].cellIndex, 1);
  EXPECT_EQ(source.fileSize, ostrevane_test::ReadBytes(file).size());
}

// 15 frames at 30000/1001 per second last 0.5005 s, and 12 frames at 25 last 0.48 s. The expected
// VOBU counts and times rest on one GOP per VOBU.
constexpr double kNtscGop = 15 * 1001 / 30000.0;
constexpr double kPalGop = 12 / 25.0;

INSTANTIATE_TEST_SUITE_P(
    Streams, EngineFfmpegStreams,
    ::testing::Values(
        FixtureCase{{"ntsc", "720x480", "4:3", "ac3", 2, 3}, kNtsc, kRes720, kAspect4x3, kAudioAc3, 2, kQuant24, 6, kNtscGop},
        FixtureCase{{"pal", "720x576", "16:9", "mp2", 2, 3}, kPal, kRes720, kAspect16x9, kAudioMpeg1, 2, kQuant24, 7, kPalGop},
        FixtureCase{{"ntsc", "704x480", "16:9", "lpcm", 2, 3}, kNtsc, kRes704, kAspect16x9, kAudioLpcm, 2, kQuant16, 6, kNtscGop},
        FixtureCase{{"pal", "352x288", "4:3", "ac3", 6, 3}, kPal, kRes352Half, kAspect4x3, kAudioAc3, 6, kQuant24, 7, kPalGop},
        FixtureCase{{"ntsc", "352x480", "4:3", "mp2", 1, 3}, kNtsc, kRes352Full, kAspect4x3, kAudioMpeg1, 1, kQuant24, 6, kNtscGop},
        FixtureCase{{"pal", "704x576", "4:3", "lpcm", 1, 3}, kPal, kRes704, kAspect4x3, kAudioLpcm, 1, kQuant16, 7, kPalGop}));

}  // namespace
}  // namespace ostrevane
