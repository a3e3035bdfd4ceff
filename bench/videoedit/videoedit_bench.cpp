// What the VideoEdit control costs over ffmpeg itself. Each scenario converts
// one clip through the control and through a plain ffmpeg command, in
// alternating rounds (the control first in even rounds, the command first in
// odd ones) so that drift in the machine's load falls on both sides. Wall time
// and processor time (this process and its children) are measured from the
// start call to the completion event; outputs are removed outside the timing.
// For each side the median, minimum and maximum are printed, and the verdict
// is the ratio of the medians, control over command: a scenario is over when
// either the wall or the processor ratio passes its limit, and then the
// program exits 1.
//
// Scenarios: the DVD and AVI output kinds against ffmpeg run with the very
// arguments the control passes (the control's own overhead), and the DVD kind
// against the command a user would type, `ffmpeg -i clip -target ntsc-dvd`.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "bench_stats.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;

namespace {

void dvdNtsc(VideoEdit& e) {  // as the converter and the DVD maker set it
  e.setVideoEditOutputFormat(7);
  e.setVideoEditAudioSampleRate(44100);
  e.setVideoEditFrameRate(29.97);
  e.setVideoEditAudioBitRate(128000);
  e.setVideoEditOption31(qint16(2));
  e.setVideoEditVideoBitRate(4300000);
  e.setVideoEditOption41(true);
  e.setVideoEditOption13(qint16(24));
  e.setVideoEditOutputWidth(qint16(720));
  e.setVideoEditOutputHeight(qint16(480));
}

void avi(VideoEdit& e) {
  e.setVideoEditOutputFormat(qint16(8));
  e.setVideoEditOption3(qint16(3));
  e.setVideoEditOption6(qint16(14));
  e.setVideoEditOption49("320");
  e.setVideoEditOption48("44100");
  e.setVideoEditOutputWidth(qint16(640));
  e.setVideoEditOutputHeight(qint16(480));
  e.setVideoEditFrameRate(qint16(25));
}

enum class Peer { SameArguments, PlainTarget };

struct Scenario {
  const char* name;
  void (*properties)(VideoEdit&);
  const char* extension;
  Peer peer;
};

const Scenario kScenarios[] = {
    {"kind 7 DVD MPEG-2 / same ffmpeg arguments", dvdNtsc, ".mpg", Peer::SameArguments},
    {"kind 8 AVI / same ffmpeg arguments", avi, ".avi", Peer::SameArguments},
    {"kind 7 DVD MPEG-2 / ffmpeg -target ntsc-dvd", dvdNtsc, ".mpg", Peer::PlainTarget},
};

struct Cost {
  double wall = 0.0;
  double cpu = 0.0;
};

double cpuSeconds() {
  double total = 0.0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  return total;
}

// Measures from construction to finish().
class Meter {
 public:
  Meter() : m_cpu(cpuSeconds()) { m_clock.start(); }
  Cost finish() const { return {m_clock.nsecsElapsed() / 1e9, cpuSeconds() - m_cpu}; }

 private:
  QElapsedTimer m_clock;
  double m_cpu;
};

bool run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(program, arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void putClip(FfmpegVideoEdit& edit, const QString& clip) {
  edit.VideoEditClearTimeline();
  const double duration = edit.VideoEditGetDuration(clip);
  edit.VideoEditAddVideoClip(clip, 0.0, duration, 0);
  edit.VideoEditAddAudioClip(clip, 0.0, duration);
}

// The whole job through the control: timeline, start, events, completion.
Cost throughControl(const Scenario& scenario, const QString& clip, const QString& output, bool* ok) {
  FfmpegVideoEdit edit;
  scenario.properties(edit);
  QEventLoop loop;
  *ok = false;
  QObject::connect(&edit, &VideoEdit::VideoEditConversionComplete, &loop, [&] {
    *ok = true;
    loop.quit();
  });
  QObject::connect(&edit, &VideoEdit::VideoEditConversionFailed, &loop, &QEventLoop::quit);
  const Meter meter;
  putClip(edit, clip);
  if (!edit.VideoEditConvertTimeline(output)) return {};
  loop.exec();
  return meter.finish();
}

// The command alone: the control's arguments, or the user's plain command.
Cost throughCommand(const Scenario& scenario, const QString& clip, const QString& output, bool* ok) {
  QStringList arguments;
  if (scenario.peer == Peer::SameArguments) {
    FfmpegVideoEdit edit;
    scenario.properties(edit);
    putClip(edit, clip);
    arguments = planVideoConversion(edit.timeline(), *edit.currentVideoSettings(), output).arguments;
  } else {
    arguments = {"-hide_banner", "-nostdin", "-y", "-i", "file:" + clip, "-target", "ntsc-dvd", "file:" + output};
  }
  const Meter meter;
  *ok = run(FfmpegVideoEdit::ffmpegProgram(), arguments);
  return meter.finish();
}

using Spread = vantiro::bench::Stats;

Spread spreadOf(const std::vector<Cost>& costs, double Cost::*field) {
  std::vector<double> values;
  for (const auto& cost : costs) values.push_back(cost.*field);
  return vantiro::bench::stats(std::move(values));
}

QString loadAverage() { return QString::fromStdString(vantiro::bench::loadAverage()); }

}  // namespace

int main(int argc, char** argv) {
  // The control is a widget, but nothing is shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("VideoEdit control against ffmpeg, in alternating rounds.");
  parser.addHelpOption();
  parser.addOption({"rounds", "Runs of each side per scenario (at least 7).", "n", "7"});
  parser.addOption({"seconds", "Length of the test clip.", "s", "60"});
  parser.addOption({"limit", "Largest acceptable ratio of the medians against the same arguments.", "ratio", "1.05"});
  parser.addOption({"target-limit", "Largest acceptable ratio of the medians against -target ntsc-dvd.", "ratio",
                    "1.10"});
  parser.process(app);
  const int rounds = std::max(7, parser.value("rounds").toInt());
  const double limit = parser.value("limit").toDouble();
  const double targetLimit = parser.value("target-limit").toDouble();
  QTextStream out(stdout);

  QString root = qEnvironmentVariable("VANTIRO_TEMP_ROOT");
  if (!root.isEmpty()) QDir().mkpath(root);
  QTemporaryDir work(root.isEmpty() ? QDir::tempPath() + "/videoedit_bench-XXXXXX" : root + "/videoedit_bench-XXXXXX");
  const QString program = FfmpegVideoEdit::ffmpegProgram();
  if (!work.isValid() || program.isEmpty()) {
    out << "no work folder or no ffmpeg\n";
    return 2;
  }
  const QString clip = work.filePath("source.mkv");
  const QString seconds = parser.value("seconds");
  if (!run(program, {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc=duration=" + seconds + ":size=640x480:rate=25", "-f", "lavfi", "-i",
                     "sine=duration=" + seconds + ":sample_rate=44100", "-c:v", "libx264", "-preset", "veryfast",
                     "-c:a", "aac", "file:" + clip})) {
    out << "could not make the test clip\n";
    return 2;
  }

  out << "clip: " << seconds << " s, 640x480 25 fps H.264 + AAC; " << rounds << " rounds per scenario; load average "
      << loadAverage() << " on " << QThread::idealThreadCount() << " processors\n";
  const auto cell = [](const Spread& s) {
    return QString("%1 (%2-%3)").arg(s.median, 0, 'f', 2).arg(s.min, 0, 'f', 2).arg(s.max, 0, 'f', 2);
  };
  out << QString("%1 %2 %3 %4 %5 %6 %7\n")
             .arg("scenario", -44)
             .arg("side", -8)
             .arg("wall s: median (min-max)", 26)
             .arg("cpu s: median (min-max)", 26)
             .arg("wall ratio", 10)
             .arg("cpu ratio", 10)
             .arg("verdict", 8);
  bool allWithin = true;
  for (const auto& scenario : kScenarios) {
    std::vector<Cost> control, command;
    for (int round = 0; round < rounds; ++round) {
      for (int side = 0; side < 2; ++side) {
        const bool controlSide = (side == 0) == (round % 2 == 0);
        const QString output = QDir(work.path()).filePath(QString("out-%1%2").arg(controlSide).arg(scenario.extension));
        bool ok = false;
        const Cost cost = controlSide ? throughControl(scenario, clip, output, &ok)
                                      : throughCommand(scenario, clip, output, &ok);
        QFile::remove(output);
        if (!ok) {
          out << scenario.name << ": conversion failed\n";
          return 2;
        }
        (controlSide ? control : command).push_back(cost);
      }
    }
    const Spread controlWall = spreadOf(control, &Cost::wall), commandWall = spreadOf(command, &Cost::wall);
    const Spread controlCpu = spreadOf(control, &Cost::cpu), commandCpu = spreadOf(command, &Cost::cpu);
    const double wallRatio = controlWall.median / commandWall.median;
    const double cpuRatio = controlCpu.median / commandCpu.median;
    const double allowed = scenario.peer == Peer::SameArguments ? limit : targetLimit;
    const bool within = wallRatio <= allowed && cpuRatio <= allowed;
    allWithin = allWithin && within;
    out << QString("%1 %2 %3 %4\n")
               .arg(scenario.name, -44)
               .arg("control", -8)
               .arg(cell(controlWall), 26)
               .arg(cell(controlCpu), 26);
    out << QString("%1 %2 %3 %4 %5 %6 %7\n")
               .arg("", -44)
               .arg("ffmpeg", -8)
               .arg(cell(commandWall), 26)
               .arg(cell(commandCpu), 26)
               .arg(wallRatio, 10, 'f', 3)
               .arg(cpuRatio, 10, 'f', 3)
               .arg(within ? "within" : "OVER", 8);
    out.flush();
  }
  out << "load average at the end " << loadAverage() << '\n';
  out << (allWithin ? "within" : "OVER") << " the limits " << limit << " (same arguments) and " << targetLimit
      << " (-target ntsc-dvd)\n";
  return allWithin ? 0 : 1;
}
