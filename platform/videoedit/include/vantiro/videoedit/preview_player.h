#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <memory>
#include <optional>

#include "vantiro/videoedit/frame_decoder.h"
#include "vantiro/videoedit/timeline.h"

namespace vantiro::videoedit {

// Plays the picture clips of a timeline in real time on a GUI-thread timer:
// each tick decodes up to the picture due now and shows it.
class PreviewPlayer : public QObject {
  Q_OBJECT

 public:
  explicit PreviewPlayer(QObject* parent = nullptr);
  ~PreviewPlayer() override;

  void play(const QVector<TimelineClip>& clips);
  void pause();
  void resume();
  void stop();
  bool isPlaying() const { return m_timer.isActive(); }

 signals:
  void pictureShown(const QImage& picture);
  void positionChanged(double seconds);  // time in the file being shown
  void finished();

 private:
  void tick();
  bool openClip(int index);

  QVector<TimelineClip> m_clips;
  int m_clip = -1;
  FrameDecoder m_decoder;
  std::optional<DecodedFrame> m_pending;
  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_elapsedBeforePause = 0;
  bool m_paused = false;
  quint64 m_generation = 0;  // bumped by play and stop
};

}  // namespace vantiro::videoedit
