#pragma once

#include <QString>

namespace vantiro::videoedit {

// What libavformat reports of a media file. A file that cannot be opened
// gives opened = false and zeros everywhere.
struct MediaInfo {
  bool opened = false;
  double durationSeconds = 0.0;
  bool hasVideo = false;
  bool hasAudio = false;
  int width = 0;
  int height = 0;
  double frameRate = 0.0;
};

// Probes in process and synchronously. Results are cached by path, size and
// modification time, since the forms ask for the same files on every list
// change.
MediaInfo probeMedia(const QString& path);

// libavformat URL for a local path: "file:" keeps a name holding ':' or
// starting with '-' from being read as a protocol or an option.
QString fileUrl(const QString& path);

}  // namespace vantiro::videoedit
