/*
 * Chooses which ripper the program gets, and supplies the time text and WAV header that rippers
 * share. An installed factory is asked first, and the libcdio ripper is the fallback.
 */
#include "vantiro/cdripperx/cd_ripper_x.h"

#include "libcdio_ripper.h"

#include <QtEndian>

namespace vantiro::cdripperx {

namespace {

CDRipperX::Factory& installedFactory() {
  static CDRipperX::Factory factory;
  return factory;
}

}  // namespace

CDRipperX* CDRipperX::create(QObject* parent) {
  if (const auto& factory = installedFactory()) {
    // A factory may return null to get the default ripper.
    if (CDRipperX* ripper = factory(parent)) return ripper;
  }
  return new LibcdioRipper(parent);
}

void CDRipperX::setFactory(Factory factory) { installedFactory() = std::move(factory); }

QString CDRipperX::FormatTime(qint32 sectors) const {
  // Whole seconds, rounded down: 4574 sectors / 75 = 60, shown as "1:00".
  const qint32 seconds = qMax<qint32>(0, sectors) / kSectorsPerSecond;
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

QByteArray cdWavHeader(quint32 dataBytes) {
  QByteArray header(44, '\0');
  auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, header.data() + at); };
  auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, header.data() + at); };
  header.replace(0, 4, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  put32(4, 36 + dataBytes);
  header.replace(8, 8, "WAVEfmt ");
  put32(16, 16);            // fmt chunk size
  put16(20, 1);             // PCM
  put16(22, 2);             // channels
  put32(24, 44100);         // sample rate
  put32(28, 44100 * 2 * 2); // bytes per second
  put16(32, 4);             // bytes per frame
  put16(34, 16);            // bits per sample
  header.replace(36, 4, "data");
  put32(40, dataBytes);
  return header;
}

}  // namespace vantiro::cdripperx
