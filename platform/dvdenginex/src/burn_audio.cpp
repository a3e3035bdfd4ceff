/*
 * Turns WAV tracks into an audio disc stored as a folder, with the sound in disc.bin and the track
 * positions in disc.cue. WavBlockSource is opened per track and hands out 2352-byte blocks, which
 * writeCueBin pulls in pieces of up to 75 and appends after each track's pause. Progress and
 * errors go out through the EngineEvents as they occur, but the outcome is only left in
 * finalStatus; no final progress is raised here. The cancel flag is polled between pieces.
 */
#include "burn_audio.h"

#include "vantiro/core/drive_registry.h"

#include "vantiro/dvdenginex/engine_codes.h"
#include "wav_format.h"

#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace vantiro::dvdenginex {

namespace {

namespace PS = ProgressStatus;

// Minutes, seconds and blocks (1/75 s) as a cue sheet writes them: 4675 blocks give "01:02:25".
QString cueTime(std::int64_t blocks) {
  return QString("%1:%2:%3")
      .arg(blocks / (60 * 75), 2, 10, QChar('0'))
      .arg(blocks / 75 % 60, 2, 10, QChar('0'))
      .arg(blocks % 75, 2, 10, QChar('0'));
}

}  // namespace

// Null when the WAV is unusable or cannot be opened. The block count rounds up and is at least
// 300, the same sum AddTrack makes: 1,000,000 bytes give 426 blocks.
std::unique_ptr<WavBlockSource> WavBlockSource::open(const QString& path) {
  const auto data = cdAudioData(path);
  if (!data) return nullptr;
  auto source = std::unique_ptr<WavBlockSource>(new WavBlockSource);
  source->file_.setFileName(path);
  if (!source->file_.open(QIODevice::ReadOnly)) return nullptr;
  source->dataOffset_ = data->offset;
  source->dataBytes_ = data->bytes;
  source->blocks_ = std::max<std::int64_t>((data->bytes + kAudioBlockBytes - 1) / kAudioBlockBytes, kMinimumTrackBlocks);
  return source;
}

bool WavBlockSource::read(std::int64_t index, std::int32_t count, std::byte* out) {
  const qint64 start = index * kAudioBlockBytes;
  const qint64 length = qint64(count) * kAudioBlockBytes;
  // Zeroed first, so whatever the sound does not fill is silence: the rest of the last block and
  // the padding of a short track. With 1,000,000 bytes, block 425 starts at 999,600 and gets 400
  // bytes of sound and 1952 zeros.
  std::memset(out, 0, size_t(length));
  const qint64 available = std::clamp<qint64>(dataBytes_ - start, 0, length);
  if (available == 0) return true;
  if (!file_.seek(dataOffset_ + start)) {
    failure_ = {file_.fileName(), file_.errorString()};
    return false;
  }
  const qint64 got = file_.read(reinterpret_cast<char*>(out), available);
  if (got != available) {
    // Short of what was measured: the file was cut, its sound is gone (not silence).
    failure_ = {file_.fileName(),
                got < 0 ? file_.errorString() : QStringLiteral("The file became shorter while it was written")};
    return false;
  }
  return true;
}

void writeCueBin(const QString& folder, std::vector<std::unique_ptr<WavBlockSource>>& tracks, EngineEvents& events,
                 const std::atomic<bool>& cancelled, const CueBinWrite& how, int& finalStatus) {
  const auto fail = [&](const QString& message, const QString& path) {
    EngineError error;
    error.Kind = ErrorKind::OutputFile;
    error.Message = error.FileError.Message = message;
    error.FileError.FilePath = path;
    events.errorOccurred(error);
    finalStatus = PS::Failed;
  };
  const QString binPath = QDir(folder).filePath("disc.bin");
  const QString cuePath = QDir(folder).filePath("disc.cue");
  std::int64_t total = 0;
  for (const auto& track : tracks) total += kAudioPregapBlocks + track->blockCount();

  std::unique_ptr<QSaveFile> bin;  // nothing appears unless the whole disc is written
  if (!how.testWrite) {
    QDir().mkpath(folder);
    bin = std::make_unique<QSaveFile>(binPath);
    if (!bin->open(QIODevice::WriteOnly)) return fail(bin->errorString(), binPath);
  }
  // Without a file, in a test write, every put succeeds, so the failure paths below may use bin
  // freely.
  const auto put = [&bin](const std::byte* data, std::int64_t blocks) {
    const qint64 bytes = qint64(blocks) * kAudioBlockBytes;
    return !bin || bin->write(reinterpret_cast<const char*>(data), bytes) == bytes;
  };
  QString cue = "FILE \"disc.bin\" BINARY\n";
  events.progress(0, 1, 0, PS::WritingLeadIn);
  constexpr std::int32_t kPiece = 75;  // one second a write
  std::vector<std::byte> buffer(size_t(kPiece * kAudioBlockBytes));
  // Blocks laid down so far, pauses included, as in total. One 300-block track makes 450 in all,
  // so its first piece brings done to 225: 50 percent of the disc, 25 of the track.
  std::int64_t done = 0;
  int lastPercent = -1;
  bool begun = false;
  for (size_t t = 0; t < tracks.size(); ++t) {
    WavBlockSource& track = *tracks[t];
    // The two-second pause before the track, in the file as on a disc.
    std::fill(buffer.begin(), buffer.end(), std::byte{0});
    for (std::int64_t p = 0; p < kAudioPregapBlocks; p += kPiece) {
      if (!put(buffer.data(), std::min<std::int64_t>(kPiece, kAudioPregapBlocks - p))) return fail(bin->errorString(), binPath);
    }
    cue += QString("  TRACK %1 AUDIO\n").arg(t + 1, 2, 10, QChar('0'));
    // INDEX 00 marks the pause and INDEX 01 the sound, 150 blocks later; the first track gets
    // 00:00:00 and 00:02:00.
    cue += "    INDEX 00 " + cueTime(done) + "\n";
    done += kAudioPregapBlocks;
    cue += "    INDEX 01 " + cueTime(done) + "\n";
    for (std::int64_t b = 0; b < track.blockCount(); b += kPiece) {
      if (cancelled) {
        finalStatus = PS::Cancelled;
        return;  // the unfinished file is dropped
      }
      const auto count = std::int32_t(std::min<std::int64_t>(kPiece, track.blockCount() - b));
      if (!track.read(b, count, buffer.data())) {
        EngineError error;
        error.Kind = ErrorKind::SourceFile;
        error.Message = error.FileError.Message = track.failure().message;
        error.FileError.FilePath = track.failure().path;
        events.errorOccurred(error);
        finalStatus = PS::Failed;
        return;
      }
      if (!put(buffer.data(), count)) return fail(bin->errorString(), binPath);
      done += count;
      const int percent = int(done * 100 / std::max<std::int64_t>(total, 1));
      if (percent != lastPercent) events.progress(percent, int(t + 1), int((b + count) * 100 / track.blockCount()), PS::Writing);
      lastPercent = percent;
      if (!begun && how.whileWriting) how.whileWriting();
      begun = true;
    }
    events.progress(lastPercent, int(t + 1), 100, PS::ClosingTrack);
  }
  events.progress(100, int(tracks.size()), 100, PS::WritingLeadOut);
  // A cancel up to the end leaves the recorder as it was.
  if (cancelled) {
    finalStatus = PS::Cancelled;
    return;
  }
  // A test write has read every source by now and leaves no files.
  if (how.testWrite) {
    finalStatus = PS::Complete;
    return;
  }
  QSaveFile cueFile(cuePath);
  // The sheet is written before disc.bin is committed and committed after it, so a failure up to
  // then puts no new sheet in place.
  if (!cueFile.open(QIODevice::WriteOnly) || cueFile.write(cue.toUtf8()) < 0) return fail(cueFile.errorString(), cuePath);
  if (!bin->commit()) return fail(bin->errorString(), binPath);
  if (!cueFile.commit()) return fail(cueFile.errorString(), cuePath);
  finalStatus = PS::Complete;
}

void ejectCueBin(const QString& folder) { core::ejectAudioRecorder(folder); }

}  // namespace vantiro::dvdenginex
