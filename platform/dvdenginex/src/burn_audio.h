#pragma once

#include "vantiro/burndrive/block_source.h"
#include "vantiro/dvdenginex/engine_backend.h"
#include "vantiro/dvdenginex/engine_codes.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// CD audio of the libburn back end: WAV tracks as blocks, and the virtual
// recorder that writes a CUE sheet and a BIN file.
namespace vantiro::dvdenginex {

// The sound of one WAV file as 2352-byte CD blocks, padded with silence to
// whole blocks and to at least four seconds. The file is opened when the
// source is made (callers delete their temporary WAVs once a write has started).
class WavBlockSource : public burndrive::BlockSource {
 public:
  // Null when the file is not a WAV in CD format.
  static std::unique_ptr<WavBlockSource> open(const QString& path);
  int blockSize() const override { return int(kAudioBlockBytes); }
  std::int64_t blockCount() const override { return blocks_; }
  bool read(std::int64_t index, std::int32_t count, std::byte* out) override;
  Failure failure() const override { return failure_; }

 private:
  QFile file_;
  qint64 dataOffset_ = 0;
  qint64 dataBytes_ = 0;
  std::int64_t blocks_ = 0;
  Failure failure_;
};

struct CueBinWrite {
  // Reads and reports every track as a write does, and writes nothing: the
  // recorder stays as it was, as a drive's simulated write leaves a disc.
  bool testWrite = false;
  // Runs once, on the writing thread, after the first sectors have gone.
  std::function<void()> whileWriting;
};

// Writes the tracks as <folder>/disc.bin (little-endian samples, a two-second
// pause before every track) and <folder>/disc.cue, reporting as a disc write
// does; a cancel leaves no pair behind.
void writeCueBin(const QString& folder, std::vector<std::unique_ptr<WavBlockSource>>& tracks, EngineEvents& events,
                 const std::atomic<bool>& cancelled, const CueBinWrite& how, int& finalStatus);

// Moves a written pair into <folder>/ejected/<n>/, leaving the recorder blank.
void ejectCueBin(const QString& folder);

}  // namespace vantiro::dvdenginex
