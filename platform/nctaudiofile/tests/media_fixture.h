// Sources made at test time with ffmpeg and sox, and what outside readers
// (ffprobe, mutagen-inspect) say about files.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantiro::nctaudiofile::testing {

// Makes audio files with command-line tools and reads them back with others, so tests can judge
// results without the code under test. The helpers here all start their program through runTool,
// which waits for it, records a test failure if it went wrong and returns its standard output.
// makeTone creates sources, ffprobe turns the JSON report into a Probe, and pcmOf gives samples to
// compare.
inline QByteArray runTool(const QString& program, const QStringList& args, bool* ok = nullptr) {
  QProcess p;
  p.start(program, args);
  // False after 60 seconds, and also when the program could not be started, so a missing tool ends
  // up as a failure below.
  const bool finished = p.waitForFinished(60000);
  const bool good = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (ok) *ok = good;
  // ADD_FAILURE does not stop the test: the caller still gets whatever was printed, possibly
  // nothing.
  if (!good) ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                           << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// A sine tone of `seconds` through ffmpeg with the given output options.
inline QString makeTone(const QDir& dir, const QString& name, const QStringList& outputOptions,
                        double seconds = 1.0, int rate = 44100, int channels = 2) {
  const QString path = dir.filePath(name);
  QStringList args = {"-v", "error", "-y", "-f", "lavfi", "-i",
                      QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                      "-ac", QString::number(channels)};
  // ffmpeg applies options to the file named after them, so these must stand between the input and
  // the output path.
  args << outputOptions << path;
  runTool("ffmpeg", args);
  return path;
}

// The zeros and empty strings remain when the tool fails or finds no audio stream, so later
// comparisons fail instead of reading garbage.
struct Probe {
  QString codec;
  int sampleRate = 0;
  int channels = 0;
  double duration = 0;
  double startTime = 0;
  double played() const { return duration - startTime; }  // what a player plays
  QMap<QString, QString> tags;  // format tags, keys in lower case
};

inline Probe ffprobe(const QString& path) {
  const QByteArray json = runTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                              "stream=codec_name,sample_rate,channels:format=duration,start_time:format_tags",
                                              "-of", "json", path});
  const QJsonObject root = QJsonDocument::fromJson(json).object();
  Probe p;
  const QJsonArray streams = root["streams"].toArray();
  if (!streams.isEmpty()) {
    const QJsonObject s = streams[0].toObject();
    p.codec = s["codec_name"].toString();
    // ffprobe writes the rate and the times as JSON strings but the channel count as a number.
    // Calling toInt() directly on the string value would give 0.
    p.sampleRate = s["sample_rate"].toString().toInt();
    p.channels = s["channels"].toInt();
  }
  const QJsonObject format = root["format"].toObject();
  p.duration = format["duration"].toString().toDouble();
  p.startTime = format["start_time"].toString().toDouble();
  const QJsonObject tags = format["tags"].toObject();
  for (auto it = tags.begin(); it != tags.end(); ++it) p.tags[it.key().toLower()] = it.value().toString();
  return p;
}

inline QString mutagenInspect(const QString& path) {
  return QString::fromUtf8(runTool("mutagen-inspect", {path}));
}

// The decoded samples of a file as ffmpeg gives them (s16le, as stored).
inline QByteArray pcmOf(const QString& path) {
  // The final "-" sends the samples to standard output, which runTool returns. Neither rate nor
  // channels are given, so the file's own are kept.
  return runTool("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le", "-"});
}

}  // namespace vantiro::nctaudiofile::testing
