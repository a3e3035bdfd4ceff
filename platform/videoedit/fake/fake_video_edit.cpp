/*
 * Each control method first logs its name and arguments through record, then answers from values
 * the test has set, so even a call that is answered with false or 0 leaves a trace. The only state
 * that calls build up for later answers is the pair of running track lengths: adding clips extends
 * them, clearing resets them, and the timeline duration is read from them. Converting and saving
 * touch no file and emit no signal, so a test has to fire completion or failure itself.
 */
#include "vantiro/videoedit/fake_video_edit.h"

#include <algorithm>

namespace vantiro::videoedit {

namespace {

// The stored C++ type decides the name, not the value: a qint16 3 gives VT_I2, an int 3 gives
// VT_I4. Types not listed, QString among them, fall to VT_BSTR.
QString automationType(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Short: return QStringLiteral("VT_I2");
    case QMetaType::Int: return QStringLiteral("VT_I4");
    case QMetaType::Double: return QStringLiteral("VT_R8");
    case QMetaType::Bool: return QStringLiteral("VT_BOOL");
    default: return QStringLiteral("VT_BSTR");
  }
}

}  // namespace

FakeVideoEdit::FakeVideoEdit(QWidget* parent) : VideoEdit(parent) {}

QStringList FakeVideoEdit::methodNames() const {
  QStringList names;
  for (const auto& call : calls) names << call.method;
  return names;
}

void FakeVideoEdit::propertyWritten(int dispid, const QVariant& value) {
  propertyWrites.append({dispid, propertyName(dispid), automationType(value), value});
}

void FakeVideoEdit::record(const QString& method, const QVariantList& arguments) { calls.append({method, arguments}); }

bool FakeVideoEdit::VideoEditConvertTimeline(const QString& outputPath) {
  record("VideoEditConvertTimeline", {outputPath});
  return convertAnswer;
}

double FakeVideoEdit::VideoEditGetDuration(const QString& path) {
  record("VideoEditGetDuration", {path});
  // value() returns a default MediaScript for an unknown path without inserting it, so asking
  // never makes a path known to the add methods.
  return media.value(path).duration;
}

double FakeVideoEdit::VideoEditGetTimelineDuration() {
  record("VideoEditGetTimelineDuration");
  // A scripted answer wins even when it is 0. Otherwise video clips 0 to 4 and 2 to 5 with 5
  // seconds of sound give max(7, 5) = 7.
  return timelineDurationAnswer.value_or(std::max(m_videoSpan, m_audioSpan));
}

void FakeVideoEdit::VideoEditPlayPreview() { record("VideoEditPlayPreview"); }

bool FakeVideoEdit::VideoEditAddAudioClip(const QString& path, double start, double stop) {
  record("VideoEditAddAudioClip", {path, start, stop});
  // Looked up with constFind because a default MediaScript has hasSound true, which would give
  // unknown paths sound.
  const auto script = media.constFind(path);
  const bool sound = script != media.constEnd() && script->hasSound;
  // An empty or reversed span adds no length, yet the call still returns true if the file has
  // sound.
  if (sound && stop > start) m_audioSpan += stop - start;
  return sound;
}

void FakeVideoEdit::VideoEditAddVideoClip(const QString& path, double start, double stop, qint16 stretchMode) {
  // fromValue keeps the qint16 as a short in the record; passed directly it would be promoted to
  // int.
  record("VideoEditAddVideoClip", {path, start, stop, QVariant::fromValue(stretchMode)});
  if (media.contains(path) && stop > start) m_videoSpan += stop - start;
}

qint16 FakeVideoEdit::VideoEditGetVideoHeight(const QString& path) {
  record("VideoEditGetVideoHeight", {path});
  return media.value(path).height;
}

qint16 FakeVideoEdit::VideoEditGetVideoWidth(const QString& path) {
  record("VideoEditGetVideoWidth", {path});
  return media.value(path).width;
}

double FakeVideoEdit::VideoEditGetFrameRate(const QString& path) {
  record("VideoEditGetFrameRate", {path});
  return media.value(path).frameRate;
}

void FakeVideoEdit::VideoEditClearTimeline() {
  record("VideoEditClearTimeline");
  // Only the lengths are reset; the recorded calls, the media script and a scripted duration stay.
  m_videoSpan = m_audioSpan = 0.0;
}

void FakeVideoEdit::VideoEditStop() { record("VideoEditStop"); }

bool FakeVideoEdit::VideoEditSaveWma(const QString& outputPath) {
  record("VideoEditSaveWma", {outputPath});
  return saveAnswer;
}

void FakeVideoEdit::VideoEditPausePreview() { record("VideoEditPausePreview"); }

void FakeVideoEdit::VideoEditResumePreview() { record("VideoEditResumePreview"); }

bool FakeVideoEdit::VideoEditSaveWav(const QString& outputPath, qint16 channels, qint32 sampleRate,
                                     qint16 bytesPerSample) {
  record("VideoEditSaveWav",
         {outputPath, QVariant::fromValue(channels), sampleRate, QVariant::fromValue(bytesPerSample)});
  return saveAnswer;
}

bool FakeVideoEdit::VideoEditSaveMp3(const QString& outputPath, qint32 sampleRate, qint16 kbitPerSecond) {
  record("VideoEditSaveMp3", {outputPath, sampleRate, QVariant::fromValue(kbitPerSecond)});
  return saveAnswer;
}

bool FakeVideoEdit::VideoEditCanHandleQuickTime() {
  record("VideoEditCanHandleQuickTime");
  return quickTimeAnswer;
}

}  // namespace vantiro::videoedit
