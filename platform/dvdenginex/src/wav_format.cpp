/*
 * Walks the RIFF chunks of a file up to its data chunk and accepts that chunk only after a fmt
 * chunk with the CD values. cdAudioDataBytes makes the same walk and keeps just the length.
 */
#include "wav_format.h"

#include <QFile>
#include <QtEndian>

namespace vantiro::dvdenginex {

std::optional<qint64> cdAudioDataBytes(const QString& path) {
  const auto data = cdAudioData(path);
  return data ? std::optional<qint64>(data->bytes) : std::nullopt;
}

std::optional<WavData> cdAudioData(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray riff = file.read(12);
  if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") return std::nullopt;

  bool formatOk = false;
  while (true) {
    const QByteArray header = file.read(8);
    // Also the way out for a file that ends without a data chunk.
    if (header.size() != 8) return std::nullopt;
    const QByteArray id = header.left(4);
    const quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
    // Summed in 64 bits, so a large size does not wrap. A 5-byte chunk whose body starts at 20
    // gives 26.
    const qint64 next = file.pos() + size + (size & 1);  // chunks are padded to even sizes
    if (id == "fmt ") {
      const QByteArray fmt = file.read(size);
      // The last field read below, bits, takes bytes 14 and 15, hence at least 16.
      if (size < 16 || fmt.size() != static_cast<qsizetype>(size)) return std::nullopt;
      const quint16 format = qFromLittleEndian<quint16>(fmt.constData());
      const quint16 channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
      const quint32 rate = qFromLittleEndian<quint32>(fmt.constData() + 4);
      const quint16 bits = qFromLittleEndian<quint16>(fmt.constData() + 14);
      formatOk = format == 1 && channels == 2 && rate == 44100 && bits == 16;
      if (!formatOk) return std::nullopt;
    } else if (id == "data") {
      if (!formatOk) return std::nullopt;
      // A writer that stopped early leaves a size beyond the file's end.
      return WavData{file.pos(), qMin<qint64>(size, file.size() - file.pos())};
    }
    if (!file.seek(next)) return std::nullopt;
  }
}

}  // namespace vantiro::dvdenginex
