#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vantiro::nctaudiofile {

// What a failing call leaves in LastStatus and carries in its AudioFileError.
namespace AudioStatus {
constexpr int Ok = 0;
constexpr int NotOpen = -1;         // no file is open for what was asked
constexpr int OpenFailed = -2;      // the source cannot be opened or holds no audio
constexpr int Protected = -3;       // the source is encrypted (protected audio books)
constexpr int DecodeFailed = -4;
constexpr int NoOutputFormat = -5;  // Create before a SetOutput... call
constexpr int CreateFailed = -6;    // the output cannot be created
constexpr int EncodeFailed = -7;
constexpr int WriteFailed = -8;
constexpr int BadInputFormat = -9;
}  // namespace AudioStatus

// Every failing call of an AudioFile both throws this and leaves its status
// (negative) in LastStatus, so a caller may use either.
class AudioFileError : public std::runtime_error {
 public:
  AudioFileError(int status, const std::string& what) : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// The value ReaderFormat hands to SetInputFormat: the decoded data's sample
// rate and channel count in one number (interleaved signed 16-bit samples).
constexpr int readerFormatOf(int sampleRate, int channels) { return (channels << 24) | (sampleRate & 0xFFFFFF); }
constexpr int sampleRateOf(int readerFormat) { return readerFormat & 0xFFFFFF; }
constexpr int channelsOf(int readerFormat) { return (readerFormat >> 24) & 0x7F; }

// One audio file, read and decoded or encoded and written.
//
// Reading: OpenRead, then ReadData in blocks of ReadBufferSize bytes until it
// returns an empty block. The data is interleaved signed 16-bit samples at
// the source's own rate and channel count; a block always holds whole frames,
// and only the end of the data gives an empty one.
//
// Writing: one SetOutput... call, Create, SetInputFormat with the reader's
// values, WriteData per block, then Close, which finishes the file. Until
// Close the data goes into a hidden partial file beside the target, so an
// existing file of the target's name is untouched until the output is
// complete; Discard drops the partial file instead.
class AudioFile {
 public:
  using Factory = std::function<std::unique_ptr<AudioFile>()>;

  // A new object from the installed factory (the libav back end unless a
  // test installed another).
  static std::unique_ptr<AudioFile> create();
  // An empty function restores the libav back end.
  static void setFactory(Factory factory);

  virtual ~AudioFile() = default;

  // The WMA switch (WMA is always available here; kept for its callers).
  virtual void setEnableWma(bool enable) = 0;

  virtual void OpenRead(const QString& path, int mode, int flags) = 0;
  virtual int LastStatus() const = 0;
  virtual int ReadBufferSize() const = 0;
  virtual int ReaderFormat() const = 0;
  virtual QByteArray ReadData(int size) = 0;
  virtual int BytesPerFrame() const = 0;
  // The source's length in frames, estimated before the end; never 0.
  virtual int TotalFrames() const = 0;

  virtual void SetOutputWav(int sampleRate, int channels, int bitsPerSample) = 0;
  virtual void SetOutputMp2(int sampleRate, int bitRateKbit, int channels) = 0;
  virtual void SetOutputMp3(int sampleRate, int bitRateKbit, int channels) = 0;
  // minKbit and maxKbit bound the bit rate (0: no bound); quality (per mille
  // of the quality scale) is used when no bit rate is asked for.
  virtual void SetOutputOgg(int sampleRate, int channels, int bitRateKbit, int minKbit, int maxKbit,
                            int quality) = 0;
  // A profile number of the table in output_settings.h.
  virtual void SetOutputWma(int profile) = 0;

  virtual void Create(const QString& path, int flags) = 0;
  virtual void SetInputFormat(int bufferSize, int readerFormat) = 0;
  virtual void WriteData(const QByteArray& block) = 0;
  // Reader: closes the source. Writer: flushes, finishes and puts the output
  // in place. Closing what is not open does nothing.
  virtual void Close() = 0;
  // Writer: drops the partial output; the target is left as it was.
  virtual void Discard() = 0;

  // The writer's set-up as asked and as used ("requested ... -> used ...")
  // after Create; empty before.
  virtual QString settingsNote() const = 0;
};

}  // namespace vantiro::nctaudiofile
