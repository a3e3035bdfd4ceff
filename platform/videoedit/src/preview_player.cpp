/*
 * Plays clips one after another by comparing a clock with the time of the next decoded picture on
 * each 10 ms tick. openClip decodes one picture ahead into m_pending; tick emits it when due,
 * fetches the next, and moves on when the clip has no more pictures before its stop. stop must
 * come before new clips are set, because it clears the old ones.
 */
#include "vantiro/videoedit/preview_player.h"

namespace vantiro::videoedit {

namespace {
constexpr int kTickMs = 10;
}

PreviewPlayer::PreviewPlayer(QObject* parent) : QObject(parent) {
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(kTickMs);
  connect(&m_timer, &QTimer::timeout, this, &PreviewPlayer::tick);
}

PreviewPlayer::~PreviewPlayer() = default;

void PreviewPlayer::play(const QVector<TimelineClip>& clips) {
  stop();
  m_clips = clips;
  for (int i = 0; i < m_clips.size(); ++i) {
    if (openClip(i)) {
      m_timer.start();
      return;
    }
  }
}

bool PreviewPlayer::openClip(int index) {
  m_clip = index;
  const TimelineClip& clip = m_clips[index];
  m_pending.reset();
  if (clip.span() <= 0.0 || !m_decoder.open(clip.path, clip.start)) return false;
  m_pending = m_decoder.next();
  if (!m_pending) return false;
  m_clock.invalidate();  // the clip's clock starts with its first picture, on the next tick
  m_elapsedBeforePause = 0;
  return true;
}

void PreviewPlayer::pause() {
  if (!m_timer.isActive()) return;
  m_timer.stop();
  // The running part is banked here because resume restarts the clock from zero; tick adds both
  // together.
  if (m_clock.isValid()) m_elapsedBeforePause += m_clock.elapsed();
  m_paused = true;
}

void PreviewPlayer::resume() {
  if (!m_paused) return;
  m_paused = false;
  m_clock.start();
  m_timer.start();
}

void PreviewPlayer::stop() {
  // The new number tells a tick that is still emitting that its handler stopped or restarted the
  // preview.
  ++m_generation;
  m_timer.stop();
  m_paused = false;
  m_pending.reset();
  m_decoder.close();
  m_clips.clear();
  m_clip = -1;
}

void PreviewPlayer::tick() {
  if (!m_clock.isValid()) m_clock.start();
  const double stopAt = m_clips[m_clip].stop;
  const double now = m_clips[m_clip].start + (m_elapsedBeforePause + m_clock.elapsed()) / 1000.0;
  std::optional<DecodedFrame> due;
  // Late pictures are skipped: if three have come due since the last tick, only the last of them
  // is shown.
  while (m_pending && m_pending->seconds <= now && m_pending->seconds < stopAt) {
    due = std::move(m_pending);
    m_pending = m_decoder.next();
  }
  if (due) {
    // A handler may pause, stop or restart the preview.
    const quint64 generation = m_generation;
    emit pictureShown(due->picture);
    emit positionChanged(due->seconds);
    // A pause leaves the generation as it was but stops the timer, hence both tests.
    if (generation != m_generation || !m_timer.isActive()) return;
  }
  if (m_pending && m_pending->seconds < stopAt) return;
  // This clip is done: go on with the next one that opens, or end.
  for (int next = m_clip + 1; next < m_clips.size(); ++next) {
    if (openClip(next)) return;
  }
  m_timer.stop();
  m_pending.reset();
  emit finished();
}

}  // namespace vantiro::videoedit
