#include "vantiro/nctaudiofile/fake_audio_file.h"

#include <QFile>

namespace vantiro::nctaudiofile {

namespace {

// Joins without spaces, so a test expects text like OpenRead(a.wav,0,0).
QString args(std::initializer_list<QString> values) { return QStringList(values).join(','); }

class FakeAudioFile : public AudioFile {
 public:
  explicit FakeAudioFile(FakeAudioComponent& c) : c_(c) {}

  void setEnableWma(bool enable) override { record(QStringLiteral("EnableWma(%1)").arg(enable ? "True" : "False")); }

  void OpenRead(const QString& path, int mode, int flags) override {
    record(QStringLiteral("OpenRead(%1)").arg(args({path, QString::number(mode), QString::number(flags)})));
    reset();
    // A scripted throw leaves here with reading_ still false, so the getters give 0 and only the
    // status tells of the failure. NegativeStatus returns from finish, and the lines below still
    // run.
    finish(c_.sourceFor(path).open, AudioStatus::OpenFailed);
    path_ = path;
    source_ = c_.sourceFor(path);
    reading_ = true;
  }
  int LastStatus() const override { return status_; }
  int ReadBufferSize() const override { return reading_ ? source_.readBufferSize : 0; }
  int ReaderFormat() const override { return reading_ ? readerFormatOf(source_.sampleRate, source_.channels) : 0; }
  int BytesPerFrame() const override { return reading_ ? source_.bytesPerFrame : 0; }
  int TotalFrames() const override { return reading_ ? source_.totalFrames : 0; }

  QByteArray ReadData(int size) override {
    record(QStringLiteral("ReadData(%1)").arg(size));
    // The counter advances even for a call that throws or returns nothing, so the script's indexes
    // count calls. The default -1 never matches, as counting starts at 0.
    const int index = block_++;
    if (index == source_.readThrowsAtBlock) finish(FakeResult::Throws, AudioStatus::DecodeFailed);
    if (!reading_ || index >= static_cast<int>(source_.blocks.size())) return {};
    // The script alone sets the length; the asked size is only logged. Each block is filled with
    // one letter, so order shows in the output: block 0 is all 'a', block 25 'z', block 26 'a'
    // again.
    QByteArray data(source_.blocks[static_cast<size_t>(index)], static_cast<char>('a' + index % 26));
    // Runs before the caller has the block, so a test can act in the middle of a transfer. Empty
    // results do not trigger it.
    if (c_.afterBlock) c_.afterBlock(path_, index);
    return data;
  }

  void SetOutputWav(int rate, int channels, int bits) override {
    record(QStringLiteral("SetOutputWav(%1)").arg(args({n(rate), n(channels), n(bits)})));
    wav_ = WavFormat{rate, channels, bits};
  }
  void SetOutputMp2(int rate, int kbit, int channels) override {
    record(QStringLiteral("SetOutputMp2(%1)").arg(args({n(rate), n(kbit), n(channels)})));
    // Forgets an earlier WAV set-up, or Close could put a WAV header before this output.
    wav_.reset();
  }
  void SetOutputMp3(int rate, int kbit, int channels) override {
    record(QStringLiteral("SetOutputMp3(%1)").arg(args({n(rate), n(kbit), n(channels)})));
    wav_.reset();
  }
  void SetOutputOgg(int rate, int channels, int kbit, int minKbit, int maxKbit, int quality) override {
    record(QStringLiteral("SetOutputOgg(%1)").arg(args({n(rate), n(channels), n(kbit), n(minKbit), n(maxKbit), n(quality)})));
    wav_.reset();
  }
  void SetOutputWma(int profile) override {
    record(QStringLiteral("SetOutputWma(%1)").arg(profile));
    wav_.reset();
  }

  void Create(const QString& path, int flags) override {
    record(QStringLiteral("Create(%1)").arg(args({path, n(flags)})));
    // Leaves wav_ alone, since the output format is chosen before Create and is needed in Close.
    reset();
    finish(c_.outputFor(path).create, AudioStatus::CreateFailed);
    path_ = path;
    writing_ = true;
    // Starts the record afresh after a successful Create. A later Discard keeps the bytes but
    // leaves closed at false, which is how a test tells the two endings apart.
    c_.written[path].clear();
    c_.closed[path] = false;
  }
  void SetInputFormat(int bufferSize, int readerFormat) override {
    record(QStringLiteral("SetInputFormat(%1)").arg(args({n(bufferSize), n(readerFormat)})));
  }
  void WriteData(const QByteArray& block) override {
    record(QStringLiteral("WriteData(%1)").arg(block.size()));
    const int index = block_++;
    // The throw comes before the append, so the failing block is missing from written.
    if (index == c_.outputFor(path_).writeThrowsAtBlock) finish(FakeResult::Throws, AudioStatus::WriteFailed);
    if (writing_) c_.written[path_] += block;
  }
  void Close() override {
    record(QStringLiteral("Close()"));
    if (writing_) {
      c_.closed[path_] = true;
      if (c_.writeFiles) {
        QFile out(path_);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
          if (c_.wavHeaders && wav_) out.write(wavHeader(*wav_, c_.written[path_].size()));
          out.write(c_.written[path_]);
        }
      }
    }
    // Must come last, because it clears the writing_ flag tested above.
    reset();
  }
  void Discard() override {
    record(QStringLiteral("Discard()"));
    reset();
  }
  QString settingsNote() const override { return {}; }

 private:
  static QString n(int value) { return QString::number(value); }
  void record(const QString& call) { c_.calls << call; }
  void reset() {
    reading_ = writing_ = false;
    block_ = 0;
    status_ = AudioStatus::Ok;
  }
  // Relies on a reset before it for the Ok status; the negative status is stored before the throw,
  // so LastStatus and the exception agree.
  void finish(FakeResult result, int failure) {
    if (result == FakeResult::Ok) return;
    status_ = failure;
    if (result == FakeResult::Throws) throw AudioFileError(failure, "scripted failure");
  }

  struct WavFormat {
    int rate, channels, bits;
  };
  // Builds the 44-byte PCM header with little-endian numbers. For 44100 Hz, stereo, 16 bits and
  // 400 data bytes, align is 4, the byte rate 176400 and the RIFF size 436, which le writes as B4
  // 01 00 00.
  static QByteArray wavHeader(const WavFormat& f, qsizetype dataBytes) {
    const auto le = [](quint32 value, int bytes) {
      QByteArray b;
      for (int i = 0; i < bytes; ++i) b.append(static_cast<char>((value >> (8 * i)) & 0xFF));
      return b;
    };
    const quint32 align = quint32(f.channels * f.bits / 8);
    return "RIFF" + le(quint32(36 + dataBytes), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(quint32(f.channels), 2) +
           le(quint32(f.rate), 4) + le(quint32(f.rate) * align, 4) + le(align, 2) + le(quint32(f.bits), 2) + "data" +
           le(quint32(dataBytes), 4);
  }

  FakeAudioComponent& c_;
  std::optional<WavFormat> wav_;  // the last output set up was a WAV
  FakeSource source_;
  QString path_;
  bool reading_ = false;
  bool writing_ = false;
  int block_ = 0;
  int status_ = AudioStatus::Ok;
};

class FakeTagInfo : public AudioTagInfo {
 public:
  explicit FakeTagInfo(FakeAudioComponent& c) : c_(c) {}

  void ReadTags(const QString& path) override {
    c_.calls << QStringLiteral("ReadTags(%1)").arg(path);
    // Comes before the scripted failure, so a throw leaves the properties empty.
    reset();
    const FakeSource source = c_.sourceFor(path);
    if (source.tagsThrow) throw AudioFileError(AudioStatus::OpenFailed, "scripted failure");
    tags = source.tags;
    format = source.format;
  }
  void WriteTags(const QString& path) override {
    c_.calls << QStringLiteral("WriteTags(%1)").arg(path);
    if (c_.outputFor(path).writeTagsThrows) throw AudioFileError(AudioStatus::WriteFailed, "scripted failure");
    c_.writtenTags[path] = tags;
  }

 private:
  FakeAudioComponent& c_;
};

}  // namespace

QStringList FakeAudioComponent::callsOf(const QStringList& names) const {
  QStringList out;
  for (const QString& call : calls) {
    for (const QString& name : names) {
      // The added bracket makes the whole name match, not just its beginning. The result keeps the
      // order of the calls, and the break stops a repeated name from adding a call twice.
      if (call.startsWith(name + '(')) {
        out << call;
        break;
      }
    }
  }
  return out;
}

// An exact path wins over the default; with neither, both opening and reading tags fail. Outputs
// work the other way round: an unlisted path succeeds.
FakeSource FakeAudioComponent::sourceFor(const QString& path) const {
  const auto found = sources.find(path);
  if (found != sources.end()) return found->second;
  if (defaultSource) return *defaultSource;
  FakeSource unreadable;
  unreadable.open = FakeResult::Throws;
  unreadable.tagsThrow = true;
  return unreadable;
}

FakeOutput FakeAudioComponent::outputFor(const QString& path) const {
  const auto found = outputs.find(path);
  return found != outputs.end() ? found->second : FakeOutput{};
}

ScopedFakeAudioComponent::ScopedFakeAudioComponent(FakeAudioComponent& component) {
  AudioFile::setFactory([&component]() -> std::unique_ptr<AudioFile> {
    // Counts audio file objects only; tag objects are not included.
    ++component.objectsCreated;
    return std::make_unique<FakeAudioFile>(component);
  });
  AudioTagInfo::setFactory([&component]() -> std::unique_ptr<AudioTagInfo> {
    return std::make_unique<FakeTagInfo>(component);
  });
}

ScopedFakeAudioComponent::~ScopedFakeAudioComponent() {
  // Empty functions drop the lambdas that refer to the component.
  AudioFile::setFactory({});
  AudioTagInfo::setFactory({});
}

}  // namespace vantiro::nctaudiofile
