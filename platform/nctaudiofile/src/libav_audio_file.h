/*
 * Declares the component that offers reading and writing of audio files behind the AudioFile
 * interface. The reader and the writer do the work, while this class keeps the pending output
 * request, the last status and a note on the settings used. The request outlives Create(), so
 * several outputs can share it.
 */
#pragma once

#include "audio_reader.h"
#include "audio_writer.h"
#include "vantiro/nctaudiofile/audio_file.h"
#include "vantiro/nctaudiofile/output_settings.h"

namespace vantiro::nctaudiofile {

class AudioTagInfo;
std::unique_ptr<AudioTagInfo> createTagLibTagInfo();

// The audio file component on libavformat, libavcodec and libswresample.
class LibavAudioFile : public AudioFile {
 public:
  ~LibavAudioFile() override;

  void setEnableWma(bool enable) override { enableWma_ = enable; }
  void OpenRead(const QString& path, int mode, int flags) override;
  int LastStatus() const override { return status_; }
  int ReadBufferSize() const override;
  int ReaderFormat() const override;
  QByteArray ReadData(int size) override;
  int BytesPerFrame() const override;
  int TotalFrames() const override;
  void SetOutputWav(int sampleRate, int channels, int bitsPerSample) override;
  void SetOutputMp2(int sampleRate, int bitRateKbit, int channels) override;
  void SetOutputMp3(int sampleRate, int bitRateKbit, int channels) override;
  void SetOutputOgg(int sampleRate, int channels, int bitRateKbit, int minKbit, int maxKbit, int quality) override;
  void SetOutputWma(int profile) override;
  void Create(const QString& path, int flags) override;
  void SetInputFormat(int bufferSize, int readerFormat) override;
  void WriteData(const QByteArray& block) override;
  void Close() override;
  void Discard() override;
  // Empty until Create() succeeds, and again after the next SetOutput call.
  QString settingsNote() const override { return note_; }

 private:
  // Runs a call, leaving its status in LastStatus; a failure is rethrown.
  template <class F>
  void guarded(F&& call);
  void setRequest(OutputRequest request);

  AudioReader reader_;
  AudioWriter writer_;
  // Its kind must be set by a SetOutput call before Create(), which otherwise reports
  // NoOutputFormat.
  OutputRequest request_;
  QString note_;
  int status_ = AudioStatus::Ok;
  // Divides WriteData() blocks into frames; 0 means no input format is set yet.
  int inputChannels_ = 0;
  bool enableWma_ = false;
};

}  // namespace vantiro::nctaudiofile
