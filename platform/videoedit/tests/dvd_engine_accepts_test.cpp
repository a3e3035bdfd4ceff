// The DVD program stream the conversion writes (output kind 7) is a movie the
// authoring engine takes as it is: built through its public interface into a
// VIDEO_TS folder that libdvdread reads without a fault.
#include <gtest/gtest.h>

#include <QDir>

#include <string>

#include "conversion_waiter.h"
#include "dvd_checker.h"
#include "ostrevane/ostrevane.h"
#include "test_media.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;
using namespace vantiro::videoedit::testing;

namespace {

int NoProgress(double, double, const char16_t*) { return 0; }

// Joins the two halves: a finished conversion is handed to the authoring engine by path, and the
// folder it builds is then inspected. Each step needs the one before it, so most checks are
// assertions that end the test.
TEST(DvdEngineAcceptsConversion, NtscProgramStreamBuildsAReadableDisc) {
  ensureApplication();
  const QDir folder(freshFolder("dvd_engine_accepts"));
  const QString source = folder.filePath("source.mp4");
  ASSERT_TRUE(makeClip(source, {2.0}));

  FfmpegVideoEdit edit;
  edit.setVideoEditOutputFormat(7);
  edit.setVideoEditFrameRate(29.97);
  edit.setVideoEditOutputWidth(qint16(720));
  edit.setVideoEditOutputHeight(qint16(480));
  edit.VideoEditClearTimeline();
  edit.VideoEditAddVideoClip(source, 0.0, edit.VideoEditGetDuration(source), 0);
  edit.VideoEditAddAudioClip(source, 0.0, edit.VideoEditGetDuration(source));
  const QString movie = folder.filePath("movie.mpg");
  ConversionWatch watch(edit);
  ASSERT_TRUE(edit.VideoEditConvertTimeline(movie));
  // The engine may read the movie only after completion; until then the file need not be there or
  // be whole.
  ASSERT_TRUE(watch.finish()) << watch.failure().toStdString();

  const QString output = folder.filePath("VIDEO_TS");
  ASSERT_TRUE(QDir().mkpath(output));
  CTolvaringAPI engine;
  ASSERT_EQ(engine.SetOutputDir(output.toStdU16String().c_str()), 0);
  // The temporary UTF-16 string lives until the end of the full expression, so its pointer is
  // valid for this call alone. Success is a positive value here, whereas SetOutputDir and Build
  // must return 0.
  ASSERT_GT(engine.AddTitle(movie.toStdU16String().c_str(), 1, nullptr), 0);
  ASSERT_EQ(engine.Build(NoProgress), 0);

  const std::filesystem::path videoTs = output.toStdString();
  std::string faults;
  // Gathers all faults into one text, so a failure shows the complete list.
  for (const std::string& line : ostrevane_test::CheckDiscStructure(videoTs)) faults += line + "\n";
  EXPECT_TRUE(faults.empty()) << faults;
  // A structure without faults could still hold no picture data, so the first title must also
  // occupy sectors.
  EXPECT_GT(ostrevane_test::TitleVobSectors(videoTs, 1), 0u);
}

}  // namespace
