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
  // Added later; each is 0 (1 for the aspect) when the file does not say.
  double sampleAspect = 1.0;   // shape of the picture's pixels, width over height
  int sampleRate = 0;          // of the sound
  double videoSeconds = 0.0;   // length of the picture stream alone
  double audioSeconds = 0.0;   // length of the sound stream alone

  // The frame as it is shown, width over height; 0 without a picture.
  double displayAspect() const { return height > 0 ? sampleAspect * width / height : 0.0; }
};

// Probes in process and synchronously. Results are cached by path, size and
// modification time, since the forms ask for the same files on every list
// change.
MediaInfo probeMedia(const QString& path);

// libavformat URL for a local path: "file:" keeps a name holding ':' or
// starting with '-' from being read as a protocol or an option.
QString fileUrl(const QString& path);

}  // namespace vantiro::videoedit
