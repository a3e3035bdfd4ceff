#pragma once

#include "vantiro/nctaudiofile/output_settings.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace vantiro::nctaudiofile {

// Encodes interleaved signed 16-bit samples into one output file. The data
// goes into a hidden part file beside the target (core::PartFile); close()
// finishes it and renames it over the target, discard() deletes it. Every
// failure throws AudioFileError.
class AudioWriter {
 public:
  AudioWriter();
  ~AudioWriter();  // discards an unfinished output
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  void create(const QString& target, const OutputRequest& request);
  void setInput(int sampleRate, int channels);
  void write(const std::uint8_t* samples, int frames);
  void close();
  void discard();
  bool isOpen() const;

  const OutputSettings& settings() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vantiro::nctaudiofile
