#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

#include "vantiro/videoedit/conversion_plan.h"

namespace vantiro::videoedit {

// Judges a conversion's inputs from ffmpeg's log as it comes (the log of
// "-loglevel repeat+level+verbose"). ffmpeg carries on over damage and ends
// well even when an input stops early, so this is where damage fails the job:
// - a cut-short input ("File ended prematurely"), a packet the file cuts off
//   ("Packet corrupt", "corrupt input packet") and a read error fail it;
// - a frame that cannot be decoded, or decodes damaged, fails it, except for
//   a few where reading can begin inside a frame: after a seek (what that
//   damages lies in the dropped lead-in), and in a stream of packs that
//   begins inside one (the later parts of a DVD title);
// - at the end, an input that gave well less than its clip fails it.
// An error about the output fails it too: ffmpeg ends well even when writing
// the output's trailer or closing it failed (a full disk), and the file is
// then cut short; its fixed words for those fail the job whatever the output
// is named.
class FfmpegLogReader {
 public:
  // `outputFile` is the file the command writes.
  FfmpegLogReader(QVector<PlannedInput> inputs, const QString& outputFile);

  // Takes the next bytes of the log; the failure reason once an input is
  // found damaged or cut short.
  std::optional<QString> read(const QByteArray& bytes);

  // After ffmpeg ended well: the failure reason when an input gave well less
  // than planned.
  std::optional<QString> finish();

  // ffmpeg's last error line, for a failure that ffmpeg reports itself.
  QString lastError() const { return m_lastError; }

  // Damaged frames let through per input where reading can begin inside a
  // frame: a second's worth of frames of the shortest common kind.
  static constexpr int kDamageLetThrough = 64;

 private:
  std::optional<QString> line(const QByteArray& text);
  std::optional<QString> damage(int input, const QString& message);
  int inputNamedAtStart(const QString& message) const;

  QVector<PlannedInput> m_inputs;
  QString m_outputUrl;
  QVector<int> m_damage;             // damaged frames seen per input
  QVector<double> m_pictureSeconds;  // decoded, per input; -1 until ffmpeg counted them
  QVector<double> m_soundSeconds;
  QByteArray m_pending;
  QString m_lastError;
  QString m_endFailure;             // the words of a trailer or close failure
  int m_endFailureLinesToCome = 0;  // lines they still run on to
  bool m_failed = false;
};

}  // namespace vantiro::videoedit
