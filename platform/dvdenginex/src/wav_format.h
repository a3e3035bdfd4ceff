#pragma once

#include <QString>
#include <optional>

namespace vantiro::dvdenginex {

// Where the sound of a WAV file in CD format (PCM, 44 100 Hz, 16 bits,
// 2 channels) lies in the file; nothing for any other file.
struct WavData {
  qint64 offset = 0;
  qint64 bytes = 0;
};
std::optional<WavData> cdAudioData(const QString& path);

// Bytes of sound of such a file.
std::optional<qint64> cdAudioDataBytes(const QString& path);

}  // namespace vantiro::dvdenginex
