/*
 * Checks the ffmpeg arguments that planVideoConversion builds, without running ffmpeg or opening a
 * media file. The clips carry made-up media facts, so the paths need not exist. The tests find an
 * option in the list, take the value after it, and look for pieces of the filter graph.
 */
#include <gtest/gtest.h>

#include "vantiro/videoedit/conversion_plan.h"

using namespace vantiro::videoedit;

namespace {

// Fills in by hand what a probe would have found: a 160x120 picture at 25 fps whose file ends
// where the clip stops. The two flags make a clip without picture or without sound.
TimelineClip clip(const QString& path, double start, double stop, bool picture = true, bool sound = true) {
  MediaInfo media;
  media.opened = true;
  media.hasVideo = picture;
  media.hasAudio = sound;
  media.width = 160;
  media.height = 120;
  media.frameRate = 25;
  media.durationSeconds = stop;
  return {path, start, stop, 0, media};
}

// Broadcast rates become exact fractions over 1001, whole rates stay over 1, and another rate is
// given in thousandths without reducing it: 12.5 is 12500/1000. Zero and negative rates fall back
// to 25.
TEST(FrameRateFromDouble, GivesExactRationalRates) {
  const struct {
    double in;
    FrameRate out;
  } cases[] = {{29.97, {30000, 1001}}, {23.976, {24000, 1001}}, {59.94, {60000, 1001}}, {25.0, {25, 1}},
               {8.0, {8, 1}},          {12.5, {12500, 1000}},   {0.0, {25, 1}},         {-3.0, {25, 1}}};
  for (const auto& c : cases) EXPECT_EQ(frameRateFromDouble(c.in), c.out) << c.in;
}

// Outside names never reach ffmpeg as options, protocols or filter text.
TEST(ConversionPlan, PathsAreWholeFilePrefixedArguments) {
  const QString hostile[] = {"-name.avi", "/in/-y.avi", "/in/http:evil.mp4", "/in/a;b[c],d'e\".avi"};
  Timeline timeline;
  for (const auto& path : hostile) {
    timeline.video << clip(path, 0, 1);
    // Each path goes on both tracks, so the count of one below also shows that picture and sound
    // share an input.
    timeline.audio << clip(path, 0, 1);
  }
  VideoOutputSettings settings;
  settings.width = 320;
  settings.height = 240;
  const ConversionPlan plan = planVideoConversion(timeline, settings, "/out/-o:ut.mpg");
  const QStringList& args = plan.arguments;
  for (const auto& path : hostile) {
    EXPECT_FALSE(args.contains(path)) << path.toStdString();
    EXPECT_EQ(args.count("file:" + path), 1) << path.toStdString();
  }
  EXPECT_EQ(args.last(), "file:/out/-o:ut.mpg");
  const QString graph = args.at(args.indexOf("-filter_complex") + 1);
  // The graph has to refer to inputs without their paths, so punctuation in a name can't be parsed
  // as filter syntax.
  EXPECT_FALSE(graph.contains("/in/"));
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "-i") {
      EXPECT_TRUE(args[i + 1].startsWith("file:"));
    }
  }
  // pipe:1 is standard output, where ffmpeg then writes its progress reports.
  EXPECT_TRUE(args.contains("-progress") && args.at(args.indexOf("-progress") + 1) == "pipe:1");
}

TEST(ConversionPlan, ReadsAClipsPictureAndSoundFromOneInput) {
  Timeline timeline;
  timeline.video << clip("/in/a.avi", 1, 3) << clip("/in/b.avi", 0, 2);
  timeline.audio << clip("/in/a.avi", 1, 3) << clip("/in/b.avi", 0, 2, true, false);
  const ConversionPlan plan = planVideoConversion(timeline, VideoOutputSettings{OutputKind::Avi, 160, 120}, "/out/x.avi");
  // Four track entries name two files, so two inputs are expected.
  EXPECT_EQ(plan.arguments.count("-i"), 2);
  EXPECT_DOUBLE_EQ(plan.totalSeconds, 4.0);
  const QString graph = plan.arguments.at(plan.arguments.indexOf("-filter_complex") + 1);
  EXPECT_TRUE(graph.contains("anullsrc")) << "the silent clip becomes silence";
}

TEST(ConversionPlan, Mpeg2TakesTheNearestMpeg2RateAndDvdSound) {
  Timeline timeline;
  // There is no sound clip, yet a sample rate is expected below: the plan has to give the output
  // sound all the same.
  timeline.video << clip("/in/a.avi", 0, 1);
  // 15 fps is not an MPEG-2 rate; the nearest one is the lowest, 24000/1001, about 23.976.
  VideoOutputSettings settings{OutputKind::Mpeg2, 720, 480, {15, 1}};
  const QStringList args = planVideoConversion(timeline, settings, "/out/x.mpg").arguments;
  const QString graph = args.at(args.indexOf("-filter_complex") + 1);
  EXPECT_TRUE(graph.contains("fps=24000/1001")) << graph.toStdString();
  EXPECT_EQ(args.at(args.indexOf("-ar") + 1), "48000");
  EXPECT_EQ(args.at(args.indexOf("-f") + 1), "dvd");
}

// A picture whose pixel count the output keeps is shown at its own aspect:
// its pixel shape carried, or its frame redrawn in square pixels where the
// format cannot carry one, or the DVD shape nearest to it.
TEST(ConversionPlan, AKeptPictureIsShownAtItsOwnAspect) {
  // Where square pixels are needed the width absorbs the shape: 160 * 32/27 is 189.6, so 190, and
  // 160 * 8/9 is 142.2, so 142. For DVD, 720/480 * 32/27 is 16/9 and 720/480 * 8/9 is 4/3. The
  // last two rows change the pixel count, so the source's shape no longer matters.
  const struct {
    OutputKind kind;
    int sourceWidth, sourceHeight;
    double sampleAspect;
    int width, height;
    const char* scale;
    const char* marker;
  } cases[] = {
      {OutputKind::Avi, 160, 120, 32.0 / 27, 160, 120, "scale=160:120", "setsar=r=1.185185:max=1000"},
      {OutputKind::QuickTime, 160, 120, 8.0 / 9, 160, 120, "scale=160:120", "setsar=r=0.888889:max=1000"},
      {OutputKind::AnimatedGif, 160, 120, 32.0 / 27, 160, 120, "scale=190:120", "setsar=1"},
      {OutputKind::Mpeg2, 160, 120, 8.0 / 9, 160, 120, "scale=142:120", "setsar=1"},
      {OutputKind::Mpeg2, 720, 480, 32.0 / 27, 720, 480, "scale=720:480", "setdar=16/9"},
      {OutputKind::Mpeg2, 720, 480, 8.0 / 9, 720, 480, "scale=720:480", "setdar=4/3"},
      {OutputKind::Avi, 160, 120, 32.0 / 27, 320, 240, "scale=320:240", "setsar=1"},  // resized: square pixels
      {OutputKind::Mpeg2, 320, 240, 32.0 / 27, 720, 480, "scale=720:480", "setdar=4/3"},
  };
  for (const auto& c : cases) {
    Timeline timeline;
    TimelineClip source = clip("/in/a.avi", 0, 1);
    source.media.width = c.sourceWidth;
    source.media.height = c.sourceHeight;
    source.media.sampleAspect = c.sampleAspect;
    timeline.video << source;
    const VideoOutputSettings settings{c.kind, c.width, c.height};
    const QStringList args = planVideoConversion(timeline, settings, "/out/x").arguments;
    const QString graph = args.at(args.indexOf("-filter_complex") + 1);
    EXPECT_TRUE(graph.contains(QString(c.scale) + ",fps=")) << c.scale << " in " << graph.toStdString();
    // The commas on both sides demand the whole filter, so a marker can't match the beginning of a
    // longer value.
    EXPECT_TRUE(graph.contains(QString(",") + c.marker + ",")) << c.marker << " in " << graph.toStdString();
  }
}

}  // namespace
