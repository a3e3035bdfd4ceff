/*
 * Sums the clip spans of the picture and sound tracks separately; a track without clips has length
 * 0.0.
 */
#include "vantiro/videoedit/timeline.h"

namespace vantiro::videoedit {

namespace {

double trackLength(const QVector<TimelineClip>& clips) {
  double total = 0.0;
  for (const auto& clip : clips) total += clip.span();
  return total;
}

}  // namespace

double Timeline::videoLength() const { return trackLength(video); }
double Timeline::audioLength() const { return trackLength(audio); }

}  // namespace vantiro::videoedit
