#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "vantiro/videoedit/timeline.h"
#include "vantiro/videoedit/video_edit.h"

namespace vantiro::videoedit {

struct FrameRate {
  int num = 25;
  int den = 1;
  double value() const { return static_cast<double>(num) / den; }
  bool operator==(const FrameRate&) const = default;
};

// 29.97 and its kin are the NTSC rates n*1000/1001; other rates are kept as
// close as a small fraction allows.
FrameRate frameRateFromDouble(double rate);

// The rates of the DVD PAL preset (output kind 4), which brings its own
// picture size, frame rate and rates.
inline constexpr int kDvdPalVideoBitRate = 6000000;
inline constexpr int kDvdPalAudioBitRate = 448000;

struct VideoOutputSettings {
  OutputKind kind = OutputKind::Mpeg2;
  int width = 0;
  int height = 0;
  FrameRate rate;
  int videoBitRate = 4300000;  // bit/s, MPEG-2 program stream only
  int audioBitRate = 128000;   // bit/s
  int audioSampleRate = 44100;
  bool mp4 = false;  // QuickTime kind: MP4 container instead of MOV
  int gifColours = 256;
};

enum class AudioFileKind { Mp3, Wma, Wav };

struct AudioOutputSettings {
  AudioFileKind kind = AudioFileKind::Wav;
  int sampleRate = 44100;
  int channels = 2;
  int bitRateKbps = 128;   // MP3 and WMA
  int bytesPerSample = 2;  // WAV
};

// One input of the command, as the command reads it: what the file must give
// for the output to hold the whole clip.
struct PlannedInput {
  QString path;
  double seekSeconds = 0.0;      // where reading starts, in seconds of the file; 0 reads from its start
  double expectedSeconds = 0.0;  // how much the file holds from there within the clip, lead-in included
  double frameRate = 0.0;        // of the picture read from it; 0 when none is read or its rate is unknown
  int sampleRate = 0;            // of the sound read from it; 0 when none is read or its rate is unknown
  bool streamed = false;         // the file may begin inside a frame (see MediaInfo::streamed)
};

// The ffmpeg argument list of one conversion, the output length its progress
// is measured against, and the inputs in the command's order.
struct ConversionPlan {
  QStringList arguments;
  double totalSeconds = 0.0;
  QVector<PlannedInput> inputs;
};

// Both expect a timeline already checked: every clip opened, start before stop.
ConversionPlan planVideoConversion(const Timeline& timeline, const VideoOutputSettings& settings,
                                   const QString& outputFile);
ConversionPlan planAudioSave(const Timeline& timeline, const AudioOutputSettings& settings,
                             const QString& outputFile);

}  // namespace vantiro::videoedit
