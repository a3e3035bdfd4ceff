#include "ffmpeg_log.h"

#include <QRegularExpression>

#include <algorithm>

#include "vantiro/videoedit/media_probe.h"

namespace vantiro::videoedit {

namespace {

constexpr qsizetype kLongestLine = 64 * 1024;

// One line of the log: "[context @ 0x…] [level] message", where the context
// and the level may each be missing.
struct LogLine {
  QString context;
  QString level;
  QString message;

  bool isError() const { return level == "error" || level == "fatal" || level == "panic"; }
  QString shown() const { return context.isEmpty() ? message : context + ": " + message; }

  // ffmpeg's fixed words when writing the output's trailer or closing it
  // failed: "Error writing trailer of <output>: No space left on device",
  // "Error closing file <output>: File too large". The words alone decide,
  // since the command has one output and ffmpeg names it as it shows any
  // text (most control bytes as '?', a line break breaking the line).
  bool isOutputEndFailure() const {
    return isError() && (message.startsWith(QLatin1String("Error writing trailer of ")) ||
                         message.startsWith(QLatin1String("Error closing file ")));
  }
};

LogLine parseLine(const QByteArray& raw) {
  LogLine line;
  QString text = QString::fromUtf8(raw).trimmed();
  if (text.startsWith('[')) {
    const qsizetype close = text.indexOf("] ");
    const qsizetype at = text.indexOf(" @ 0x");
    if (close > 0 && at > 0 && at < close) {
      line.context = text.mid(1, at - 1);
      text = text.mid(close + 2);
    }
  }
  static const QStringList levels{"quiet", "panic", "fatal", "error", "warning", "info", "verbose", "debug", "trace"};
  if (text.startsWith('[')) {
    const qsizetype close = text.indexOf("] ");
    if (close > 0 && levels.contains(text.mid(1, close - 1))) {
      line.level = text.mid(1, close - 1);
      text = text.mid(close + 2);
    }
  }
  line.message = text.trimmed();
  return line;
}

}  // namespace

FfmpegLogReader::FfmpegLogReader(QVector<PlannedInput> inputs, const QString& outputFile)
    : m_inputs(std::move(inputs)),
      m_outputUrl(fileUrl(outputFile)),
      m_damage(m_inputs.size(), 0),
      m_pictureSeconds(m_inputs.size(), -1.0),
      m_soundSeconds(m_inputs.size(), -1.0) {}

std::optional<QString> FfmpegLogReader::read(const QByteArray& bytes) {
  if (m_failed) return std::nullopt;
  m_pending += bytes;
  qsizetype end;
  while ((end = m_pending.indexOf('\n')) >= 0) {
    const QByteArray text = m_pending.left(end);
    m_pending.remove(0, end + 1);
    if (auto reason = line(text)) {
      m_failed = true;
      return reason;
    }
  }
  if (m_pending.size() > kLongestLine) m_pending.clear();  // not a log line anyone wrote
  return std::nullopt;
}

int FfmpegLogReader::inputNamedAtStart(const QString& message) const {
  int best = -1;
  for (int i = 0; i < m_inputs.size(); ++i) {
    const QString prefix = fileUrl(m_inputs[i].path) + ": ";
    if (message.startsWith(prefix) && (best < 0 || m_inputs[i].path.size() > m_inputs[best].path.size())) best = i;
  }
  return best;
}

std::optional<QString> FfmpegLogReader::damage(int input, const QString& shown) {
  if (input < 0 || input >= m_inputs.size()) return shown;
  ++m_damage[input];
  const bool mayBeginInsideAFrame = m_inputs[input].seekSeconds > 0.0 || m_inputs[input].streamed;
  if (mayBeginInsideAFrame && m_damage[input] <= kDamageLetThrough) return std::nullopt;
  return shown;
}

std::optional<QString> FfmpegLogReader::line(const QByteArray& text) {
  if (m_endFailureLinesToCome > 0) {
    m_endFailure += '\n' + QString::fromUtf8(text);
    if (--m_endFailureLinesToCome > 0) return std::nullopt;
    return m_endFailure;
  }
  const LogLine line = parseLine(text);
  if (line.message.isEmpty()) return std::nullopt;
  if (line.isError() && line.message != "Conversion failed!") m_lastError = line.shown();

  // The output was not written whole, whatever ffmpeg's exit status says.
  // A line break in the output's name carries the rest of the words (the
  // reason) to the lines that follow: the failure waits for them.
  if (line.isOutputEndFailure()) {
    m_endFailure = line.shown();
    m_endFailureLinesToCome = int(m_outputUrl.count('\n'));
    if (m_endFailureLinesToCome > 0) return std::nullopt;
    return m_endFailure;
  }
  // Any other error naming the output.
  if (line.isError() && line.message.contains(m_outputUrl)) return line.shown();

  // The demuxer's words for a file that ends early, or a packet it cuts off.
  if (line.message.contains("File ended prematurely") || line.message.startsWith("Packet corrupt")) {
    return line.shown();
  }

  static const QRegularExpression decoding(R"(^Error while decoding stream #(\d+):\d+)");
  if (const auto match = decoding.match(line.message); match.hasMatch()) {
    return damage(match.captured(1).toInt(), line.shown());
  }

  // ffmpeg's own words about an input begin with its name: a corrupt packet
  // or frame (a warning, since ffmpeg goes on), or a read error.
  if (const int input = inputNamedAtStart(line.message); input >= 0) {
    if (line.message.contains("corrupt decoded frame")) return damage(input, line.shown());
    if (line.message.contains("corrupt input packet") || line.isError()) return line.shown();
    return std::nullopt;
  }

  // The closing counts: "Input stream #0:1 (audio): 76 packets read (15349
  // bytes); 76 frames decoded (77824 samples);".
  static const QRegularExpression counts(
      R"(^Input stream #(\d+):\d+ \((video|audio)\): .*?(\d+) frames decoded(?: \((\d+) samples\))?)");
  if (const auto match = counts.match(line.message); match.hasMatch()) {
    const int input = match.captured(1).toInt();
    if (input < 0 || input >= m_inputs.size()) return std::nullopt;
    const PlannedInput& planned = m_inputs[input];
    if (match.captured(2) == "video" && planned.frameRate > 0.0) {
      m_pictureSeconds[input] = std::max(m_pictureSeconds[input], match.captured(3).toDouble() / planned.frameRate);
    } else if (match.captured(2) == "audio" && planned.sampleRate > 0 && !match.captured(4).isEmpty()) {
      m_soundSeconds[input] = std::max(m_soundSeconds[input], match.captured(4).toDouble() / planned.sampleRate);
    }
  }
  return std::nullopt;
}

std::optional<QString> FfmpegLogReader::finish() {
  if (m_failed) return std::nullopt;
  if (!m_pending.isEmpty()) {
    const QByteArray rest = m_pending;
    m_pending.clear();
    if (auto reason = line(rest)) return reason;
  }
  if (m_endFailureLinesToCome > 0) {  // the log ended inside the words
    m_failed = true;
    return m_endFailure;
  }
  for (int i = 0; i < m_inputs.size(); ++i) {
    const double given = std::max(m_pictureSeconds[i], m_soundSeconds[i]);
    if (given < 0.0) continue;  // ffmpeg did not count this input
    const double expected = m_inputs[i].expectedSeconds;
    // Frame counts give the length only as well as the frame rate says it;
    // a cut file falls far shorter than that.
    const double slack = std::max(1.0, 0.05 * expected);
    if (given < expected - slack) {
      m_failed = true;
      return QStringLiteral("%1 ended after %2 s of the %3 s expected")
          .arg(fileUrl(m_inputs[i].path))
          .arg(given, 0, 'f', 2)
          .arg(expected, 0, 'f', 2);
    }
  }
  return std::nullopt;
}

}  // namespace vantiro::videoedit
