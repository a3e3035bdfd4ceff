#pragma once

#include "vantiro/dvdenginex/image_settings.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace vantiro::dvdenginex {

class DVDEngineX;
class DiscDevice;

// An audio CD compilation (DVDEngineX::CreateAudioImage).
class AudioDiscImage : public QObject {
  Q_OBJECT

 public:
  void Clear();
  // Appends a WAV file in CD format (PCM, 44 100 Hz, 16 bits, 2 channels) as
  // the next track; false for any other file and for a 100th track. The second argument is kept
  // for the callers and has no effect.
  bool AddTrack(const QString& wavPath, long flags);
  // Blocks the tracks take: their audio rounded up to whole blocks and to at
  // least four seconds, plus the two-second pause before each.
  long TotalBlocks() const;

  long AudioSettingA() const { return settings_.AudioSettingA; }
  void setAudioSettingA(long value) { settings_.AudioSettingA = value; }
  long WriteSpeed() const { return settings_.WriteSpeed; }
  void setWriteSpeed(long value) { settings_.WriteSpeed = value; }
  bool UseCache() const { return settings_.UseCache; }
  void setUseCache(bool value) { settings_.UseCache = value; }
  bool TestWrite() const { return settings_.TestWrite; }
  void setTestWrite(bool value) { settings_.TestWrite = value; }
  bool OptionalWriteFeature() const { return settings_.OptionalWriteFeature; }
  void setOptionalWriteFeature(bool value) { settings_.OptionalWriteFeature = value; }
  long WriteMode() const { return settings_.WriteMode; }
  void setWriteMode(long value) { settings_.WriteMode = value; }

  // Starts the write; true when started (then as DataDiscImage::WriteDisc).
  // False, with nothing started, when the tracks take more audio blocks than
  // the loaded disc has free.
  bool WriteDisc(DiscDevice* device);
  // Stops this image's running write (status 10 follows); nothing happens when none runs.
  void Abort();

  QStringList tracks() const { return tracks_; }

 private:
  friend class DVDEngineX;
  explicit AudioDiscImage(DVDEngineX& engine);

  DVDEngineX& engine_;
  QStringList tracks_;
  QList<long> trackBlocks_;
  AudioImageSettings settings_;
};

}  // namespace vantiro::dvdenginex
