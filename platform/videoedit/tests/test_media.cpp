/*
 * Supplies the tests with generated media and with measurements of the results, by running ffmpeg
 * and ffprobe as child processes. Everything that starts a program goes through runProgram, which
 * blocks until it ends. Files are passed with a "file:" prefix so that a colon in a name is not
 * taken for a protocol. Measurements read ffmpeg's log or ffprobe's JSON, and fall back to a
 * sentinel or an empty object on failure.
 */
#include "test_media.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUuid>

#include <algorithm>
#include <csignal>

namespace vantiro::videoedit::testing {

void ensureApplication() {
  // QApplication keeps references to argc and argv for its whole life, so they are static rather
  // than locals.
  static int argc = 1;
  static char arg0[] = "videoedit_tests";
  static char* argv[] = {arg0, nullptr};
  if (!qApp) new QApplication(argc, argv);
}

QString freshFolder(const QString& name) {
  QString root = qEnvironmentVariable("VANTIRO_TEST_SANDBOX");
  if (root.isEmpty()) root = QDir::tempPath();
  const QString folder = QDir(root).filePath("videoedit/" + name + '-' + QUuid::createUuid().toString(QUuid::Id128));
  QDir().mkpath(folder);
  return folder;
}

int runProgram(const QString& program, const QStringList& arguments, QByteArray* output, QByteArray* errors) {
  QProcess process;
  // An empty standard input keeps ffmpeg from waiting for or consuming keys from the terminal.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  // The wait ends after two minutes; on this early return the caller's output and errors buffers
  // stay untouched.
  if (!process.waitForStarted() || !process.waitForFinished(120000)) return -1;
  if (output) *output = process.readAllStandardOutput();
  if (errors) *errors = process.readAllStandardError();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool makeClip(const QString& path, const ClipSpec& spec) {
  QStringList arguments{"-hide_banner", "-loglevel", "error", "-y"};
  const QString seconds = QString::number(spec.seconds);
  if (spec.picture) {
    // The first option follows '=' and later ones ':', so "testsrc" becomes
    // "testsrc=duration=2:size=160x120:rate=25", while a source that already has options gets
    // ":duration=2" appended.
    arguments << "-f" << "lavfi" << "-i"
              << spec.pictureSource + (spec.pictureSource.contains('=') ? ':' : '=') + "duration=" + seconds +
                     ":size=" + spec.size + ":rate=" + spec.rate;
  }
  if (spec.sound) {
    arguments << "-f" << "lavfi" << "-i"
              << "sine=frequency=" + QString::number(spec.frequency) + ":duration=" + seconds + ":sample_rate=44100";
  }
  arguments << "-pix_fmt" << "yuv420p" << "file:" + path;
  return runProgram("ffmpeg", arguments) == 0;
}

bool makeMedia(const QString& path, const QStringList& arguments) {
  return runProgram("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments +
                                  QStringList{"file:" + path}) == 0;
}

double maxVolume(const QString& path, double start, double seconds) {
  QByteArray errors;
  runProgram("ffmpeg",
             {"-hide_banner", "-nostats", "-ss", QString::number(start), "-t", QString::number(seconds), "-i",
              "file:" + path, "-vn", "-af", "volumedetect", "-f", "null", "-"},
             nullptr, &errors);
  const qsizetype at = errors.lastIndexOf("max_volume:");
  if (at < 0) return -100.0;
  bool ok = false;
  // 11 is the length of "max_volume:", so "max_volume: -18.1 dB" yields -18.1.
  const double db = errors.mid(at + 11, errors.indexOf(" dB", at) - at - 11).trimmed().toDouble(&ok);
  return ok ? db : -100.0;
}

QJsonObject ffprobe(const QString& path) {
  QByteArray output;
  if (runProgram("ffprobe", {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", "file:" + path},
                 &output) != 0) {
    return {};
  }
  return QJsonDocument::fromJson(output).object();
}

QJsonObject firstStream(const QJsonObject& probe, const QString& codecType) {
  for (const auto& stream : probe.value("streams").toArray()) {
    if (stream.toObject().value("codec_type").toString() == codecType) return stream.toObject();
  }
  return {};
}

double rateOf(const QJsonObject& stream) {
  const QStringList parts = stream.value("r_frame_rate").toString().split('/');
  // "30000/1001" gives about 29.97; a missing rate or a zero denominator such as "0/0" gives 0
  // instead of a division by zero.
  if (parts.size() != 2 || parts[1].toDouble() == 0.0) return 0.0;
  return parts[0].toDouble() / parts[1].toDouble();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // The signal is ignored before the limit drops, so no write can hit the new limit while the
  // signal would still end the process.
  m_previousAction = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &m_previous);
  rlimit lowered = m_previous;
  // Only the soft limit changes, capped at the hard one; an unprivileged process could not raise a
  // lowered hard limit again.
  lowered.rlim_cur = std::min(bytes, m_previous.rlim_max);
  setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
  // Undone in reverse order: the limit is lifted before the signal regains its earlier action.
  setrlimit(RLIMIT_FSIZE, &m_previous);
  std::signal(SIGXFSZ, m_previousAction);
}

}  // namespace vantiro::videoedit::testing
