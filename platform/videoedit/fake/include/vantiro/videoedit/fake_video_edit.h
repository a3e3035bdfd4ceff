#pragma once

#include <QHash>
#include <QVariantList>
#include <QVector>

#include <optional>

#include "vantiro/videoedit/video_edit.h"

namespace vantiro::videoedit {

// A scripted stand-in for the forms' tests: records every property write and
// method call in order, answers from its script, and raises events only when
// a test asks for them.
class FakeVideoEdit : public VideoEdit {
  Q_OBJECT

 public:
  struct PropertyWrite {
    int dispid = 0;
    QString name;
    QString type;  // "VT_I2", "VT_I4", "VT_R8", "VT_BOOL" or "VT_BSTR"
    QVariant value;
  };
  struct Call {
    QString method;
    QVariantList arguments;
  };
  struct MediaScript {
    double duration = 0.0;
    qint16 width = 0;
    qint16 height = 0;
    double frameRate = 0.0;
    bool hasSound = true;
  };

  explicit FakeVideoEdit(QWidget* parent = nullptr);

  // Script. A path without a MediaScript answers 0 everywhere and has no sound.
  QHash<QString, MediaScript> media;
  bool convertAnswer = true;
  bool saveAnswer = true;
  bool quickTimeAnswer = true;
  std::optional<double> timelineDurationAnswer;  // otherwise the longer track's sum of spans

  // Record.
  QVector<PropertyWrite> propertyWrites;
  QVector<Call> calls;
  QStringList methodNames() const;

  // Events on request.
  void fireProgress(double position, double total) { emit VideoEditProgress(position, total); }
  void fireCompletion() { emit VideoEditConversionComplete(); }
  void fireFailure(const QString& reason) { emit VideoEditConversionFailed(reason); }
  void firePreviewPosition(double seconds) { emit VideoEditPreviewPosition(seconds); }

  bool VideoEditConvertTimeline(const QString& outputPath) override;
  double VideoEditGetDuration(const QString& path) override;
  double VideoEditGetTimelineDuration() override;
  void VideoEditPlayPreview() override;
  bool VideoEditAddAudioClip(const QString& path, double start, double stop) override;
  void VideoEditAddVideoClip(const QString& path, double start, double stop, qint16 stretchMode) override;
  qint16 VideoEditGetVideoHeight(const QString& path) override;
  qint16 VideoEditGetVideoWidth(const QString& path) override;
  double VideoEditGetFrameRate(const QString& path) override;
  void VideoEditClearTimeline() override;
  void VideoEditStop() override;
  bool VideoEditSaveWma(const QString& outputPath) override;
  void VideoEditPausePreview() override;
  void VideoEditResumePreview() override;
  bool VideoEditSaveWav(const QString& outputPath, qint16 channels, qint32 sampleRate, qint16 bytesPerSample) override;
  bool VideoEditSaveMp3(const QString& outputPath, qint32 sampleRate, qint16 kbitPerSecond) override;
  bool VideoEditCanHandleQuickTime() override;

 protected:
  void propertyWritten(int dispid, const QVariant& value) override;

 private:
  void record(const QString& method, const QVariantList& arguments = {});
  double m_videoSpan = 0.0;
  double m_audioSpan = 0.0;
};

}  // namespace vantiro::videoedit
