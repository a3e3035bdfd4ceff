#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <type_traits>

namespace vantiro::videoedit {

// DISPIDs of the methods, as the forms bind them.
enum class VideoEditMethod : int {
  ConvertTimeline = 51,
  GetDuration = 53,
  GetTimelineDuration = 54,
  PlayPreview = 55,
  AddAudioClip = 56,
  AddVideoClip = 57,
  GetVideoHeight = 59,
  GetVideoWidth = 60,
  GetFrameRate = 61,
  ClearTimeline = 62,
  Stop = 63,
  SaveWma = 64,
  PausePreview = 65,
  ResumePreview = 66,
  SaveWav = 67,
  SaveMp3 = 80,
};

// Every property the forms write: DISPID and name, in one list.
#define VANTIRO_VIDEOEDIT_PROPERTIES(X) \
  X(2, VideoEditOption2)                \
  X(3, VideoEditOption3)                \
  X(6, VideoEditOption6)                \
  X(11, VideoEditOutputHeight)          \
  X(12, VideoEditOutputWidth)           \
  X(13, VideoEditOption13)              \
  X(15, VideoEditOutputFormat)          \
  X(16, VideoEditFrameRate)             \
  X(17, VideoEditAudioBitRate)          \
  X(21, VideoEditAudioSampleRate)       \
  X(23, VideoEditOption23)              \
  X(25, VideoEditOption25)              \
  X(26, VideoEditOption26)              \
  X(27, VideoEditOption27)              \
  X(28, VideoEditOption28)              \
  X(29, VideoEditOption29)              \
  X(30, VideoEditOption30)              \
  X(31, VideoEditOption31)              \
  X(32, VideoEditVideoBitRate)          \
  X(33, VideoEditOption33)              \
  X(34, VideoEditGifHeight)             \
  X(35, VideoEditOption35)              \
  X(36, VideoEditOption36)              \
  X(37, VideoEditOption37)              \
  X(38, VideoEditGifWidth)              \
  X(39, VideoEditOption39)              \
  X(40, VideoEditOption40)              \
  X(41, VideoEditOption41)              \
  X(48, VideoEditOption48)              \
  X(49, VideoEditOption49)

enum class VideoEditProperty : int {
#define VANTIRO_VIDEOEDIT_ENUM(dispid, name) name = dispid,
  VANTIRO_VIDEOEDIT_PROPERTIES(VANTIRO_VIDEOEDIT_ENUM)
#undef VANTIRO_VIDEOEDIT_ENUM
};

// Values of VideoEditOutputFormat.
enum class OutputKind : int {
  DvdPal = 4,
  Preview = 5,
  Mpeg2 = 7,
  Avi = 8,
  Wmv = 9,
  QuickTime = 10,
  AnimatedGif = 11,
};

// The video timeline, preview and conversion control. It is a widget because
// the preview is painted into it. Properties are kept by DISPID with the
// automation type they were written with (VT_I2 as short, VT_I4 as int, VT_R8
// as double, VT_BOOL as bool, BSTR as QString); the forms only write them.
// Conversions run in the background and end in exactly one of
// VideoEditConversionComplete or VideoEditConversionFailed, raised from the
// event loop, never from inside a call; a stopped conversion raises neither.
class VideoEdit : public QWidget {
  Q_OBJECT

 public:
  explicit VideoEdit(QWidget* parent = nullptr);
  ~VideoEdit() override;

  virtual bool VideoEditConvertTimeline(const QString& outputPath) = 0;
  virtual double VideoEditGetDuration(const QString& path) = 0;
  virtual double VideoEditGetTimelineDuration() = 0;
  virtual void VideoEditPlayPreview() = 0;
  virtual bool VideoEditAddAudioClip(const QString& path, double start, double stop) = 0;
  virtual void VideoEditAddVideoClip(const QString& path, double start, double stop, qint16 stretchMode) = 0;
  virtual qint16 VideoEditGetVideoHeight(const QString& path) = 0;
  virtual qint16 VideoEditGetVideoWidth(const QString& path) = 0;
  virtual double VideoEditGetFrameRate(const QString& path) = 0;
  virtual void VideoEditClearTimeline() = 0;
  virtual void VideoEditStop() = 0;
  virtual bool VideoEditSaveWma(const QString& outputPath) = 0;
  virtual void VideoEditPausePreview() = 0;
  virtual void VideoEditResumePreview() = 0;
  virtual bool VideoEditSaveWav(const QString& outputPath, qint16 channels, qint32 sampleRate, qint16 bytesPerSample) = 0;
  virtual bool VideoEditSaveMp3(const QString& outputPath, qint32 sampleRate, qint16 kbitPerSecond) = 0;

  // Replaces the QuickTime installation check of the video forms: true when
  // the back end can read MOV and write H.264 into MOV and MP4.
  virtual bool VideoEditCanHandleQuickTime() = 0;

  // Property access by DISPID or by name. A DISPID outside the list, or a
  // value of another type than the five automation types, is refused.
  bool putProperty(int dispid, const QVariant& value);
  bool putProperty(VideoEditProperty property, const QVariant& value) {
    return putProperty(static_cast<int>(property), value);
  }
  bool putPropertyByName(const QString& name, const QVariant& value);
  QVariant propertyValue(VideoEditProperty property) const;
  bool hasProperty(VideoEditProperty property) const;
  // Added to the control: forgets every property written, so the next job
  // starts from the control's defaults rather than from what an earlier job
  // of another kind left behind. The forms call it at the start of a job.
  void VideoEditResetProperties();

  static QString propertyName(int dispid);  // "" for an unknown DISPID
  static int propertyDispid(const QString& name);  // -1 for an unknown name

  // Named writes keep the C++ type as the automation type: qint16 VT_I2,
  // int VT_I4, double VT_R8, bool VT_BOOL, text BSTR.
#define VANTIRO_VIDEOEDIT_SETTER(dispid, name) \
  template <typename T>                        \
  bool set##name(const T& value) {             \
    return putProperty(dispid, automationValue(value)); \
  }
  VANTIRO_VIDEOEDIT_PROPERTIES(VANTIRO_VIDEOEDIT_SETTER)
#undef VANTIRO_VIDEOEDIT_SETTER

 private:
  template <typename T>
  static QVariant automationValue(const T& value) {
    if constexpr (std::is_convertible_v<T, QString>) {
      return QVariant(QString(value));
    } else {
      return QVariant::fromValue(value);
    }
  }

 signals:
  void VideoEditConversionComplete();
  void VideoEditProgress(double position, double total);
  void VideoEditPreviewPosition(double seconds);
  // Added to the control's events: a conversion that started but did not
  // produce its file. Never raised for a stopped conversion.
  void VideoEditConversionFailed(const QString& reason);

 protected:
  // Called after every accepted property write, in order.
  virtual void propertyWritten(int dispid, const QVariant& value);

 private:
  QMap<int, QVariant> m_properties;
};

}  // namespace vantiro::videoedit
