// Converts one clip through the VideoEdit control and through the ffmpeg
// command with the very arguments the control uses, alternating, and reports
// the median wall and processor times (this process and its children) and the
// median ratio of the pairs. On a shared machine either measure alone swings
// by more than the overhead being looked for, while a real overhead shows in
// both: a scenario is over the limit when both ratios pass --limit in each of
// --attempts measurements, and then the program exits 1.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "vantiro/videoedit/ffmpeg_video_edit.h"

using namespace vantiro::videoedit;

namespace {

struct Scenario {
  const char* name;
  void (*properties)(VideoEdit&);
  const char* extension;
};

void dvdNtsc(VideoEdit& e) {
  e.setVideoEditOutputFormat(7);
  e.setVideoEditAudioSampleRate(44100);
  e.setVideoEditFrameRate(29.97);
  e.setVideoEditAudioBitRate(128000);
  e.setVideoEditVideoBitRate(4300000);
  e.setVideoEditOutputWidth(qint16(720));
  e.setVideoEditOutputHeight(qint16(480));
}

void avi(VideoEdit& e) {
  e.setVideoEditOutputFormat(qint16(8));
  e.setVideoEditOption49("320");
  e.setVideoEditOption48("44100");
  e.setVideoEditOutputWidth(qint16(640));
  e.setVideoEditOutputHeight(qint16(480));
  e.setVideoEditFrameRate(qint16(25));
}

const Scenario kScenarios[] = {{"DVD NTSC MPEG-2", dvdNtsc, ".mpg"}, {"AVI MPEG-4/MP3", avi, ".avi"}};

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
  process.start(program, arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whole job through the control: timeline, start, events, completion.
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
  edit.VideoEditClearTimeline();
  const double duration = edit.VideoEditGetDuration(clip);
  edit.VideoEditAddVideoClip(clip, 0.0, duration, 0);
  edit.VideoEditAddAudioClip(clip, 0.0, duration);
  if (!edit.VideoEditConvertTimeline(output)) return {};
  loop.exec();
  return meter.finish();
}

// The command alone, with the arguments the control would pass.
Cost throughCommand(const Scenario& scenario, const QString& clip, const QString& output, bool* ok) {
  FfmpegVideoEdit edit;
  scenario.properties(edit);
  const double duration = edit.VideoEditGetDuration(clip);
  edit.VideoEditAddVideoClip(clip, 0.0, duration, 0);
  edit.VideoEditAddAudioClip(clip, 0.0, duration);
  const QStringList arguments = planVideoConversion(edit.timeline(), *edit.currentVideoSettings(), output).arguments;
  const Meter meter;
  *ok = run(FfmpegVideoEdit::ffmpegProgram(), arguments);
  return meter.finish();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double median(const std::vector<Cost>& costs, double Cost::*field) {
  std::vector<double> values;
  for (const auto& cost : costs) values.push_back(cost.*field);
  return median(values);
}

// Median of the ratios of runs made back to back, which cancels slow drift
// in the machine's load.
double pairedRatio(const std::vector<Cost>& control, const std::vector<Cost>& command, double Cost::*field) {
  std::vector<double> ratios;
  for (size_t i = 0; i < control.size(); ++i) ratios.push_back(control[i].*field / command[i].*field);
  return median(ratios);
}

// Runs both sides `rounds` times, alternating which goes first so that drift
// in the machine's load falls on both.
bool measure(const Scenario& scenario, const QString& clip, const QString& folder, int rounds,
             std::vector<Cost>& control, std::vector<Cost>& command) {
  for (int round = 0; round < rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      const bool controlSide = (side == 0) == (round % 2 == 0);
      const QString output = QDir(folder).filePath(QString("out-%1%2").arg(controlSide).arg(scenario.extension));
      bool ok = false;
      const Cost cost = controlSide ? throughControl(scenario, clip, output, &ok)
                                    : throughCommand(scenario, clip, output, &ok);
      QFile::remove(output);
      if (!ok) return false;
      (controlSide ? control : command).push_back(cost);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The control is a widget, but nothing is shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"rounds", "Runs of each side per scenario.", "n", "5"});
  parser.addOption({"limit", "Largest acceptable ratio control/command.", "ratio", "1.05"});
  parser.addOption({"seconds", "Length of the test clip.", "s", "10"});
  parser.addOption({"attempts", "Measurements per scenario before it counts as over the limit.", "n", "3"});
  parser.process(app);
  const int rounds = std::max(1, parser.value("rounds").toInt());
  const double limit = parser.value("limit").toDouble();
  const int attempts = std::max(1, parser.value("attempts").toInt());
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

  bool allWithin = true;
  out << QString("%1 %2 %3 %4 %5 %6 %7\n")
             .arg("scenario", -18)
             .arg("wall: control", 14)
             .arg("command", 8)
             .arg("ratio", 6)
             .arg("cpu: control", 13)
             .arg("command", 8)
             .arg("ratio", 6);
  for (const auto& scenario : kScenarios) {
    // A real overhead shows in every attempt; a burst of load on a shared
    // machine rarely lasts through three.
    bool within = false;
    for (int attempt = 1; attempt <= attempts && !within; ++attempt) {
      std::vector<Cost> control, command;
      if (!measure(scenario, clip, work.path(), rounds, control, command)) {
        out << scenario.name << ": conversion failed\n";
        return 2;
      }
      const double wallRatio = pairedRatio(control, command, &Cost::wall);
      const double cpuRatio = pairedRatio(control, command, &Cost::cpu);
      within = cpuRatio <= limit || wallRatio <= limit;
      out << QString("%1 %2 %3 %4 %5 %6 %7\n")
                 .arg(attempt == 1 ? scenario.name : "  (again)", -18)
                 .arg(median(control, &Cost::wall), 14, 'f', 3)
                 .arg(median(command, &Cost::wall), 8, 'f', 3)
                 .arg(wallRatio, 6, 'f', 3)
                 .arg(median(control, &Cost::cpu), 13, 'f', 3)
                 .arg(median(command, &Cost::cpu), 8, 'f', 3)
                 .arg(cpuRatio, 6, 'f', 3);
      out.flush();
    }
    allWithin = allWithin && within;
  }
  out << (allWithin ? "within " : "OVER ") << "the limit " << limit << '\n';
  return allWithin ? 0 : 1;
}
