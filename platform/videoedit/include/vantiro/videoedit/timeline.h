#pragma once

#include <QString>
#include <QVector>

#include "vantiro/videoedit/media_probe.h"

namespace vantiro::videoedit {

// One stretch of a file on the timeline, in seconds of that file.
struct TimelineClip {
  QString path;
  double start = 0.0;
  double stop = 0.0;
  qint16 stretchMode = 0;  // picture clips only: 0 fit, 1 no resize, 2 letter box, 3 fill without letter box
  MediaInfo media;
  double span() const { return stop - start; }
};

// A picture track and a sound track, each played clip after clip. Every clip
// takes exactly its span in the output, padded where the file is shorter.
struct Timeline {
  QVector<TimelineClip> video;
  QVector<TimelineClip> audio;

  double videoLength() const;
  double audioLength() const;
  bool isEmpty() const { return video.isEmpty() && audio.isEmpty(); }
};

}  // namespace vantiro::videoedit
