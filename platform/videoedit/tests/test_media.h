#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace vantiro::videoedit::testing {

// The QApplication every widget test needs, made once.
void ensureApplication();

// A fresh folder for one test, inside the test's sandbox.
QString freshFolder(const QString& name);

struct ClipSpec {
  double seconds = 2.0;
  QString size = "160x120";
  QString rate = "25";
  int frequency = 440;
  bool picture = true;
  bool sound = true;
  QString pictureSource = "testsrc";  // a lavfi video source, with or without options
};

// Writes a test clip with ffmpeg's lavfi sources; the container follows the
// extension. Returns false when ffmpeg failed.
bool makeClip(const QString& path, const ClipSpec& spec = {});

// Runs ffmpeg with the given inputs, filters and codecs and writes `path`
// (overwriting it); false when ffmpeg failed.
bool makeMedia(const QString& path, const QStringList& arguments);

// Runs a program with an argument list; returns its exit code (-1 when it
// could not run) and stores its standard output.
int runProgram(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
               QByteArray* errors = nullptr);

// Loudest sample, in dB, of a file's sound between two times (ffmpeg's
// volumedetect); -100 when nothing could be measured.
double maxVolume(const QString& path, double start, double seconds);

// ffprobe's JSON description (format and streams) of a file.
QJsonObject ffprobe(const QString& path);
QJsonObject firstStream(const QJsonObject& probe, const QString& codecType);
double rateOf(const QJsonObject& stream);  // r_frame_rate as a number

// While it lives, no file that this process or a program it starts writes
// can grow past `bytes`: a write beyond fails with EFBIG, as on a full disk
// (SIGXFSZ, which would end the writer, is ignored). A program started
// meanwhile keeps the limit and the ignored signal for its whole life.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_previous{};
  void (*m_previousAction)(int) = nullptr;
};

}  // namespace vantiro::videoedit::testing
