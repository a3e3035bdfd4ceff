/*
 * Extracts the sound of the listed videos into MP3, WMA or WAV files, one row at a time. Convert
 * asks for the output folder, enters the busy state and starts row 1; each conversionComplete then
 * either starts the next row or ends the job. The two sides share currentRow, which holds the row
 * to start next, and finishedFiles, which drives the total progress. The output type is read from
 * the combo box again for each file.
 */
#include "vantiro/video/form_video2audio_converter.h"

#include "form_numbers.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/videoedit/video_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace vantiro::video {

namespace {

using forms::MsgButtons;
using forms::MsgIcon;

// "System Requirements": a label drawn as a link.
class MoreInfoLink : public QLabel {
 public:
  MoreInfoLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: #0000ff; text-decoration: underline;"));
    setToolTip(QStringLiteral("Please check"));
  }
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released elsewhere does not count as a click. The
    // handler is tested because calling an empty std::function throws.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
  }
};

}  // namespace

FormVideo2AudioConverter::FormVideo2AudioConverter(shell::ShellApi& shell, VideoEditFactory makeVideoEdit,
                                                   QWidget* parent)
    : VideoListForm(shell, std::move(makeVideoEdit),
                    Texts{"video_2_audio_converter", "Video to Audio Converter",
                          "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP, and MOV files to Audio",
                          "Please load video files only - FLV AVI, WMV, MP4, MPG, 3GP",
                          {"Instructions", "", "To add files, drag them into this window",
                           "from the file browser on the right     <----", ""}},
                    parent) {
  ComboOutputType = new QComboBox(this);
  ComboOutputType->setObjectName("ComboOutputType");
  auto* link = new MoreInfoLink(QStringLiteral("System Requirements"), this);
  link->setObjectName("LabelMoreInfo");
  link->onClick = [this] { showCodecHelp({}); };
  LabelMoreInfo = link;
  controlsRow()->addWidget(new QLabel(QStringLiteral("Video output format"), this));
  controlsRow()->addWidget(ComboOutputType);
  controlsRow()->addStretch();
  controlsRow()->addWidget(LabelMoreInfo);
}

void FormVideo2AudioConverter::onLoad() {
  finishedFiles = 0;
  VideoListForm::onLoad();
  // Emptied first so that loading the form again does not list the types twice.
  ComboOutputType->clear();
  ComboOutputType->addItems({"MP3", "WMA", "Wave"});
  ComboOutputType->setCurrentIndex(0);
  fillInstructions();
}

// Rounds twice, first to hundredths and then to a whole number, both with ties to even. The first
// step can create a tie: 12.504 becomes 12.5 and then 12, though rounding it directly would give
// 13. A duration that is not finite or rounds above 32767 gives nothing.
std::optional<qint16> FormVideo2AudioConverter::stopTimeOf(double duration) {
  if (!std::isfinite(duration)) return std::nullopt;
  return toShortRounded(core::roundHalfEven(duration * 100.0) / 100.0);
}

void FormVideo2AudioConverter::Convert() {
  // The instruction rows count as rows here; their empty path is refused
  // by the control as unreadable sound.
  if (ListView1->rowCount() == 0) {
    forms::prompts().messageBox(QStringLiteral("Please add a Video file first - Thank you"), MsgButtons::Ok,
                                MsgIcon::Information, QStringLiteral("Information"));
    return;
  }
  if (askOutputFolder().isEmpty()) {
    Cancel();
    return;
  }
  // Passing false puts the form into its busy state; it comes after the folder question so that a
  // refused folder never starts a job.
  finishConversion(false);
  // Only what this job writes counts: nothing an earlier job left.
  VideoEdit1->VideoEditResetProperties();
  // Rows are numbered from 1, so the job is over once currentRow exceeds rowCount().
  currentRow = 1;
  finishedFiles = 0;
  setTotalProgressRange(ListView1->rowCount());
  convertNextAudioFile();
}

void FormVideo2AudioConverter::convertNextAudioFile() {
  const QString type = ComboOutputType->currentText();
  QString extension;
  if (type == QLatin1String("MP3")) {
    extension = QStringLiteral(".mp3");
    VideoEdit1->setVideoEditOption30(qint16{2});
  } else if (type == QLatin1String("WMA")) {
    extension = QStringLiteral(".wma");
  } else if (type == QLatin1String("Wave")) {
    extension = QStringLiteral(".wav");
  } else {
    return;
  }
  VideoEdit1->VideoEditClearTimeline();
  const QString path = ListView1->rowPath(currentRow);
  currentPath = path;

  const std::optional<qint16> stop = stopTimeOf(VideoEdit1->VideoEditGetDuration(path));
  // An unusable duration ends in an error here, before a clip is added to the timeline.
  if (!stop) {
    failWithError();
    return;
  }
  if (!VideoEdit1->VideoEditAddAudioClip(path, 0.0, *stop)) {
    forms::prompts().messageBox(QStringLiteral("audio format failed"));
    Cancel();
    return;
  }
  if (VideoEdit1->VideoEditGetTimelineDuration() == 0.0) {
    forms::prompts().messageBox(QStringLiteral("Timeline empty,cannot process"));
    Cancel();
    return;
  }

  const QString outputPath = outputPathFor(path, extension);
  if (!outputMayBeWritten(outputPath)) return;

  bool started = false;
  if (type == QLatin1String("MP3")) {
    started = VideoEdit1->VideoEditSaveMp3(outputPath, 44100, qint16{128});
  } else if (type == QLatin1String("WMA")) {
    started = VideoEdit1->VideoEditSaveWma(outputPath);
  } else {
    started = VideoEdit1->VideoEditSaveWav(outputPath, qint16{2}, 44100, qint16{2});
  }
  if (started) {
    noteConversionStarted();
  } else {
    showCodecHelp({});
    Cancel();
  }
  // Moved on as soon as the file is started, so conversionComplete finds the next row here: with
  // two rows it is 3 once the second has started, which ends the job.
  ++currentRow;
}

void FormVideo2AudioConverter::conversionComplete() {
  fillDecoderBar();
  if (currentRow > ListView1->rowCount()) {
    finishConversion(true);
    return;
  }
  convertNextAudioFile();
  // Starting the next file can itself cancel the job; its progress must then stay untouched. Since
  // the last file leaves through finishConversion(true) above, three rows count up to 2 here.
  if (!isConverting()) return;
  ++finishedFiles;
  setTotalProgressValue(finishedFiles);
}

}  // namespace vantiro::video
