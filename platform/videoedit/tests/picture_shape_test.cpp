// Letter box and fill keep the picture's shape as it is shown, whatever the
// shape of the source's and the output's pixels.
#include <gtest/gtest.h>

#include <QDir>

#include <functional>

#include "conversion_waiter.h"
#include "test_media.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;
using namespace vantiro::videoedit::testing;

namespace {

// First and last index along a line of pixels brighter than `level`; -1, -1
// when none is.
std::pair<int, int> extent(const std::function<int(int)>& pixel, int length, int level) {
  int first = -1, last = -1;
  for (int i = 0; i < length; ++i) {
    if (pixel(i) > level) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return {first, last};
}

double ratioOf(const QString& text) {
  const QStringList parts = text.split(':');
  return parts.size() == 2 && parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble() : 0.0;
}

// What the first picture of a file shows, measured through its centre: the
// picture area (anything brighter than the black bars) and the white square,
// each as width over height as shown (pixel count times the pixels' shape).
struct Shown {
  double area = 0.0;
  double square = 0.0;
  bool fillsTheFrame = false;
};

Shown shownShapes(const QString& path) {
  const QJsonObject video = firstStream(ffprobe(path), "video");
  const int width = video.value("width").toInt();
  const int height = video.value("height").toInt();
  double pixelShape = ratioOf(video.value("sample_aspect_ratio").toString());
  if (pixelShape <= 0.0) pixelShape = 1.0;
  QByteArray gray;
  if (runProgram("ffmpeg", {"-v", "error", "-i", "file:" + path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray",
                            "pipe:1"},
                 &gray) != 0 ||
      gray.size() != width * height) {
    return {};
  }
  const auto at = [&](int x, int y) { return static_cast<int>(static_cast<unsigned char>(gray[y * width + x])); };
  const auto row = [&](int y) { return [&, y](int x) { return at(x, y); }; };
  const auto column = [&](int x) { return [&, x](int y) { return at(x, y); }; };
  // Bars are black (16), the picture grey (about 126), the square white
  // (235); each edge is taken halfway between its two levels.
  const auto [left, right] = extent(row(height / 2), width, 70);
  const auto [top, bottom] = extent(column(width / 2), height, 70);
  const auto [squareLeft, squareRight] = extent(row(height / 2), width, 180);
  const auto [squareTop, squareBottom] = extent(column(width / 2), height, 180);
  Shown shown;
  shown.area = (right - left + 1) * pixelShape / (bottom - top + 1);
  shown.square = (squareRight - squareLeft + 1) * pixelShape / (squareBottom - squareTop + 1);
  shown.fillsTheFrame = left == 0 && right == width - 1 && top == 0 && bottom == height - 1;
  return shown;
}

TEST(VideoEditStretch, LetterBoxAndFillKeepTheShownShape) {
  ensureApplication();
  const QDir folder(freshFolder("shape"));
  // Grey pictures with a white square in the middle, square as shown.
  const struct {
    const char* name;
    QString picture;
    double shownAspect;
  } sources[] = {
      {"wide square pixels", "size=640x360,drawbox=x=200:y=60:w=240:h=240:c=white:t=fill,setsar=1", 16.0 / 9},
      {"four by three", "size=320x240,drawbox=x=80:y=40:w=160:h=160:c=white:t=fill,setsar=1", 4.0 / 3},
      {"anamorphic 32:27", "size=720x480,drawbox=x=225:y=80:w=270:h=320:c=white:t=fill,setsar=32/27", 16.0 / 9},
  };
  const struct {
    const char* name;
    std::function<void(VideoEdit&)> properties;
    const char* extension;
  } outputs[] = {
      {"DVD 720x480, shown 4:3",
       [](VideoEdit& e) {
         e.setVideoEditOutputFormat(7);
         e.setVideoEditFrameRate(29.97);
         e.setVideoEditOutputWidth(qint16(720));
         e.setVideoEditOutputHeight(qint16(480));
       },
       ".mpg"},
      {"AVI 640x480, square pixels",
       [](VideoEdit& e) {
         e.setVideoEditOutputFormat(qint16(8));
         e.setVideoEditOption49("320");
         e.setVideoEditOption48("44100");
         e.setVideoEditOutputWidth(qint16(640));
         e.setVideoEditOutputHeight(qint16(480));
         e.setVideoEditFrameRate(qint16(25));
       },
       ".avi"},
  };
  for (const auto& source : sources) {
    const QString path = folder.filePath(QString(source.name) + ".mkv");
    ASSERT_TRUE(makeMedia(path, {"-f", "lavfi", "-i", "color=c=gray:rate=25:duration=0.4:" + source.picture, "-c:v",
                                 "libx264", "-preset", "ultrafast", "-qp", "0"}))
        << source.name;
    const Shown original = shownShapes(path);
    ASSERT_NEAR(original.area, source.shownAspect, 0.01 * source.shownAspect) << source.name << " is made as meant";
    ASSERT_NEAR(original.square, 1.0, 0.01) << source.name << " is made as meant";
    for (const auto& output : outputs) {
      for (const qint16 mode : {qint16(2), qint16(3)}) {
        const std::string what = std::string(source.name) + " into " + output.name + ", mode " + std::to_string(mode);
        FfmpegVideoEdit edit;
        output.properties(edit);
        edit.VideoEditAddVideoClip(path, 0, 0.4, mode);
        const QString file = folder.filePath(QString("out") + output.extension);
        ConversionWatch watch(edit);
        ASSERT_TRUE(edit.VideoEditConvertTimeline(file)) << what;
        ASSERT_TRUE(watch.finish()) << what << ": " << watch.failure().toStdString();
        const Shown shown = shownShapes(file);
        EXPECT_NEAR(shown.square, 1.0, 0.01) << what << ": the square stays square";
        if (mode == 2) {
          EXPECT_NEAR(shown.area, source.shownAspect, 0.01 * source.shownAspect) << what << ": the whole picture";
        } else {
          EXPECT_TRUE(shown.fillsTheFrame) << what;
        }
        QFile::remove(file);
      }
    }
  }
}

}  // namespace
