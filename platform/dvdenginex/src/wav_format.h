#pragma once

#include <QString>
#include <optional>

namespace vantiro::dvdenginex {

// Bytes of sound in a WAV file in CD format (PCM, 44 100 Hz, 16 bits,
// 2 channels); nothing for any other file.
std::optional<qint64> cdAudioDataBytes(const QString& path);

}  // namespace vantiro::dvdenginex
