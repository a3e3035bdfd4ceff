#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace vantiro::cdripperx {

// Codes of CDRipperX::Status.
namespace StatusCode {
constexpr qint32 JitterNotCorrected = 2;  // value: the sector
constexpr qint32 SpeedAdjusted = 3;
constexpr qint32 ReadFailed = 4;
constexpr qint32 RetryingRead = 5;
constexpr qint32 RetryFailed = 6;
constexpr qint32 Position = 7;  // value: the sector being read, on the TrackStarted scale
constexpr qint32 FileAborted = 8;
constexpr qint32 BufferNotInitialized = 9;
constexpr qint32 ErrorCreatingFile = 10;
constexpr qint32 ErrorWritingFile = 11;
constexpr qint32 ErrorClosingFile = 12;
constexpr qint32 DriveNotInitialized = 13;
constexpr qint32 Aborted = 14;
}  // namespace StatusCode

// CD sectors per second of audio.
inline constexpr qint32 kSectorsPerSecond = 75;

// The audio CD ripper: extracts tracks of the disc in a drive into WAV files
// (44 100 Hz, 16-bit, stereo).
//
// Drives are numbered as the drive registry lists them (the burning engine's
// device order), so SelectDrive(i) and the engine's Device(i) name one drive.
// A drive is opened only for one query or one extraction. Tracks are numbered
// from 1.
//
// StartExtraction returns at once; the work runs in the background and the
// events arrive on the control's thread, in this order:
//   ExtractionStarted
//   per queued track: TrackStarted(file, first sector, end sector, 0) once
//     the file has been created (it must not exist before), Status 7 with the
//     sector now read, now and then, any read or file Status, TrackFinished
//   ExtractionFinished
// A track whose file cannot be created (10), written (11) or closed (12), or
// whose sectors cannot be read, is given up: its file is removed, and the
// next track follows. A drive that cannot be opened reports 13 and the
// extraction ends as an aborted one. Abort stops the extraction: the file
// being written is removed and Status 14 ends it; ExtractionFinished never
// follows an Abort. Exactly one of ExtractionFinished and Status 14 ends each
// extraction.
class CDRipperX : public QObject {
  Q_OBJECT

 public:
  using Factory = std::function<CDRipperX*(QObject* parent)>;

  using QObject::QObject;

  // A new control from the installed factory; by default the libcdio ripper.
  static CDRipperX* create(QObject* parent = nullptr);
  // An empty function restores the default.
  static void setFactory(Factory factory);

  virtual bool SelectDrive(short driveIndex) = 0;
  virtual bool DiscReady() = 0;
  virtual void ClearTracks() = 0;
  virtual short TrackCount() = 0;
  virtual bool TrackUsable(short& track) = 0;
  virtual bool AddTrack(short& track, QString& wavPath, qint32 trackNumber) = 0;
  // False when nothing is queued or an extraction runs.
  virtual bool StartExtraction() = 0;
  virtual void Abort() = 0;

  // "M:SS" of a span of sectors; negative spans count as none.
  QString FormatTime(qint32 sectors) const;

 signals:
  void ExtractionStarted();
  void ExtractionFinished();
  void Status(qint32 code, qint32 value);
  void TrackStarted(const QString& fileName, qint32 startSector, qint32 endSector, qint32 unused);
  void TrackFinished();
};

// The 44-byte header of a 44 100 Hz, 16-bit stereo PCM WAV file holding
// `dataBytes` bytes of samples.
QByteArray cdWavHeader(quint32 dataBytes);

}  // namespace vantiro::cdripperx
