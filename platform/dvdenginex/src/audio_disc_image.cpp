#include "vantiro/dvdenginex/audio_disc_image.h"

#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "wav_format.h"

#include <QFileInfo>
#include <algorithm>

namespace vantiro::dvdenginex {

AudioDiscImage::AudioDiscImage(DVDEngineX& engine) : QObject(&engine), engine_(engine) {}

void AudioDiscImage::Clear() {
  tracks_.clear();
  trackBlocks_.clear();
}

bool AudioDiscImage::AddTrack(const QString& wavPath, long) {
  // A CD numbers its tracks 1 to 99.
  if (tracks_.size() >= kMaxAudioTracks) return false;
  const auto bytes = cdAudioDataBytes(wavPath);
  if (!bytes || *bytes <= 0) return false;
  tracks_.append(QFileInfo(wavPath).absoluteFilePath());
  // Tracks are whole blocks, and a track shorter than four seconds is
  // padded to four, as the disc is written.
  const long blocks = static_cast<long>((*bytes + kAudioBlockBytes - 1) / kAudioBlockBytes);
  trackBlocks_.append(std::max(blocks, kMinimumTrackBlocks));
  return true;
}

long AudioDiscImage::TotalBlocks() const {
  long total = 0;
  for (long blocks : trackBlocks_) total += blocks + kAudioPregapBlocks;
  return total;
}

bool AudioDiscImage::WriteDisc(DiscDevice* device) {
  if (!device || tracks_.isEmpty()) return false;
  device->RefreshDisc(false);
  // Refused before anything starts: the disc would end in the middle of a track.
  if (TotalBlocks() > device->FreeBlocks(false)) return false;
  AudioWriteRequest request;
  request.device = device->index();
  request.tracks = tracks_;
  request.trackBlocks = trackBlocks_;
  request.totalBlocks = TotalBlocks();
  request.settings = settings_;
  return engine_.startJob(this, DVDEngineX::JobKind::Write, false, [&](std::shared_ptr<EngineEvents> events) {
    return engine_.backend().startAudioWrite(request, std::move(events));
  });
}

void AudioDiscImage::Abort() { engine_.abortJob(this); }

}  // namespace vantiro::dvdenginex
