#pragma once

#include "vantiro/nctaudiofile/audio_file.h"
#include "vantiro/nctaudiofile/audio_tag_info.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantiro::nctaudiofile {

// How a scripted call ends.
enum class FakeResult {
  Ok,
  Throws,          // throws AudioFileError and leaves a negative LastStatus
  NegativeStatus,  // returns, leaving a negative LastStatus
};

// What the fake reader gives for one path.
struct FakeSource {
  FakeResult open = FakeResult::Ok;
  int sampleRate = 44100;
  int channels = 2;
  int bytesPerFrame = 4;
  int totalFrames = 100;
  int readBufferSize = 120;
  // The sizes in bytes of the blocks ReadData returns in turn; after them
  // every ReadData returns an empty block.
  std::vector<int> blocks = {120, 120, 120, 40};
  int readThrowsAtBlock = -1;  // the ReadData call (from 0) that throws
  // What ReadTags finds; tagsThrow makes it fail.
  TagValues tags;
  FormatValues format;
  bool tagsThrow = false;
};

// What the fake writer does for one output path.
struct FakeOutput {
  FakeResult create = FakeResult::Ok;
  int writeThrowsAtBlock = -1;  // the WriteData call (from 0) that throws
  bool writeTagsThrows = false;
};

// The shared script and record of every fake AudioFile and AudioTagInfo.
// Every call is recorded in order as "Name(arguments)", paths as given.
// The writer keeps what it gets and, with writeFiles, writes it into the
// target on Close (never before), so outputs appear only when finished.
class FakeAudioComponent {
 public:
  std::map<QString, FakeSource> sources;
  std::optional<FakeSource> defaultSource;  // for paths not in `sources`; else they throw
  std::map<QString, FakeOutput> outputs;    // by output path; others succeed
  // Runs after each ReadData that returned data: the source path and the block index.
  std::function<void(const QString& path, int block)> afterBlock;
  bool writeFiles = true;
  // With writeFiles: a WAV output (SetOutputWav) is written as a WAV file,
  // its header first, so readers of WAV files take it.
  bool wavHeaders = false;

  QStringList calls;
  int objectsCreated = 0;
  // By output path: the bytes written and whether Close (not Discard) ended it.
  std::map<QString, QByteArray> written;
  std::map<QString, bool> closed;
  std::map<QString, TagValues> writtenTags;

  // The recorded calls that start with one of `names`.
  QStringList callsOf(const QStringList& names) const;

  FakeSource sourceFor(const QString& path) const;
  FakeOutput outputFor(const QString& path) const;
};

// Installs factories that make fakes over `component` for as long as it lives.
class ScopedFakeAudioComponent {
 public:
  explicit ScopedFakeAudioComponent(FakeAudioComponent& component);
  ~ScopedFakeAudioComponent();
  ScopedFakeAudioComponent(const ScopedFakeAudioComponent&) = delete;
  ScopedFakeAudioComponent& operator=(const ScopedFakeAudioComponent&) = delete;
};

}  // namespace vantiro::nctaudiofile
