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
// - a cut-short input ("File ended prematurely") and a read error fail it;
// - a corrupt packet or frame and a frame that cannot be decoded fail it,
//   except for the few that follow a seek into the input: a seek can land
//   inside a frame, and what it damages lies in the dropped lead-in;
// - at the end, an input that gave well less than its clip fails it.
class FfmpegLogReader {
 public:
  explicit FfmpegLogReader(QVector<PlannedInput> inputs);

  // Takes the next bytes of the log; the failure reason once an input is
  // found damaged or cut short.
  std::optional<QString> read(const QByteArray& bytes);

  // After ffmpeg ended well: the failure reason when an input gave well less
  // than planned.
  std::optional<QString> finish();

  // ffmpeg's last error line, for a failure that ffmpeg reports itself.
  QString lastError() const { return m_lastError; }

  // Damaged frames let through per input after a seek: a second's worth of
  // frames of the shortest common kind.
  static constexpr int kDamageAfterSeek = 64;

 private:
  std::optional<QString> line(const QByteArray& text);
  std::optional<QString> damage(int input, const QString& message);
  int inputNamedAtStart(const QString& message) const;

  QVector<PlannedInput> m_inputs;
  QVector<int> m_damage;             // damaged frames seen per input
  QVector<double> m_pictureSeconds;  // decoded, per input; -1 until ffmpeg counted them
  QVector<double> m_soundSeconds;
  QByteArray m_pending;
  QString m_lastError;
  bool m_failed = false;
};

}  // namespace vantiro::videoedit
