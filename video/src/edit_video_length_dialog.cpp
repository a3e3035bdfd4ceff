/*
 * Previews a video and lets the user choose a start and a stop time, which end up as "start,stop"
 * in the tag of mLstItem. mSelctedVideo has to be set before init, which reads the duration that
 * fills the stop box and limits both boxes. The two play buttons go through playRange, which
 * rebuilds the timeline, unless a pause is pending; then they only resume. The preview's position
 * signal feeds lastPosition_, which pause turns into the next starting point.
 */
#include "vantiro/video/edit_video_length_dialog.h"

#include "box_check.h"
#include "form_numbers.h"
#include "vantiro/videoedit/video_edit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantiro::video {

namespace {

// A time box: numeric, and not beyond the video's duration once both are
// rounded to whole seconds. `durationText` is read at each check.
BoxCheck timeCheck(std::function<QString()> notNumericReset, const QString& tooBig,
                   std::function<QString()> tooBigReset, const QString* durationText) {
  // Only the pointer to the duration is copied, so the string must outlive the check.
  return [=](const QString& text) -> std::optional<BoxReset> {
    if (!isPlainNumber(text)) return BoxReset{QStringLiteral("Only numbers are accepted"), notNumericReset()};
    const std::optional<qint16> value = toShortRounded(text);
    const std::optional<qint16> limit = toShortRounded(*durationText);
    // A text or duration that gives no short number counts as too big. Rounding leaves some slack:
    // a duration of 12.6 becomes 13, so 13.2 passes as 13 and 13.7 fails as 14.
    if (!value || !limit || *value > *limit) return BoxReset{tooBig, tooBigReset()};
    return std::nullopt;
  };
}

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
  auto* pushButton = new QPushButton(text, parent);
  pushButton->setObjectName(name);
  // Push buttons in a QDialog are auto-default, so without this Enter in a time box would click
  // one of them.
  pushButton->setAutoDefault(false);
  return pushButton;
}

}  // namespace

EditVideoLengthDialog::EditVideoLengthDialog(VideoEditFactory makeVideoEdit, QWidget* parent) : FormDialog(parent) {
  setWindowTitle(QStringLiteral("Edit Video Length"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Edit Video Length"), this);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  title->setFont(bold);
  layout->addWidget(title);

  // The factory must not return null, as the result is used at once.
  VideoEdit1 = makeVideoEdit(this);
  VideoEdit1->setObjectName("VideoEdit1");
  VideoEdit1->setMinimumSize(360, 270);
  layout->addWidget(VideoEdit1, 1);

  auto* transport = new QHBoxLayout;
  btnPlay = button("btnPlay", "Play", this);
  btnPause = button("btnPause", "Pause", this);
  btnStop = button("btnStop", "Stop", this);
  LabelTime = new QLabel(QStringLiteral("0.00"), this);
  LabelTime->setObjectName("LabelTime");
  LabelTime->setMinimumWidth(80);
  transport->addWidget(btnPlay);
  transport->addWidget(btnPause);
  transport->addWidget(btnStop);
  transport->addStretch();
  transport->addWidget(LabelTime);
  layout->addLayout(transport);

  auto* length = new QGroupBox(QStringLiteral("New Video Length"), this);
  auto* lengthLayout = new QHBoxLayout(length);
  auto* boxes = new QFormLayout;
  TextBoxStartTime = new QLineEdit(QStringLiteral("0"), length);
  TextBoxStartTime->setObjectName("TextBoxStartTime");
  TextBoxStopTime = new QLineEdit(QStringLiteral("0"), length);
  TextBoxStopTime->setObjectName("TextBoxStopTime");
  boxes->addRow(QStringLiteral("Start"), TextBoxStartTime);
  boxes->addRow(QStringLiteral("Stop"), TextBoxStopTime);
  lengthLayout->addLayout(boxes);
  btnPlayNewLength = button("btnPlayNewLength", "Play new video length", length);
  lengthLayout->addWidget(btnPlayNewLength);
  layout->addWidget(length);

  auto* bottom = new QHBoxLayout;
  OKButton = button("OKButton", "OK", this);
  CancelButton = button("CancelButton", "Cancel", this);
  bottom->addStretch();
  bottom->addWidget(OKButton);
  bottom->addWidget(CancelButton);
  layout->addLayout(bottom);

  auto zero = [] { return QStringLiteral("0"); };
  // A function rather than a text, because the duration is still unknown here: the stop box goes
  // back to the value that holds when the check fails.
  auto duration = [this] { return durationText_; };
  watchBox(TextBoxStartTime, timeCheck(zero, QStringLiteral("The video Start Time is too big"), zero, &durationText_));
  watchBox(TextBoxStopTime,
           timeCheck(duration, QStringLiteral("The video StopTime is too big"), duration, &durationText_));

  connect(btnPlay, &QPushButton::clicked, this, &EditVideoLengthDialog::play);
  connect(btnPlayNewLength, &QPushButton::clicked, this, &EditVideoLengthDialog::playNewLength);
  connect(btnPause, &QPushButton::clicked, this, &EditVideoLengthDialog::pause);
  connect(btnStop, &QPushButton::clicked, this, &EditVideoLengthDialog::stop);
  connect(OKButton, &QPushButton::clicked, this, &EditVideoLengthDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &EditVideoLengthDialog::reject);
  // The position is stored as well as shown, because pause needs it later.
  connect(VideoEdit1, &videoedit::VideoEdit::VideoEditPreviewPosition, this, [this](double seconds) {
    lastPosition_ = seconds;
    LabelTime->setText(numberText(seconds));
  });
}

// Clears what the last video left in the playing state. The duration is stored before the stop box
// gets its text, so a check of that text compares it with the new limit.
void EditVideoLengthDialog::init() {
  paused_ = false;
  resumePosition_ = QStringLiteral("0");
  lastPosition_ = 0.0;
  durationText_ = numberText(VideoEdit1->VideoEditGetDuration(mSelctedVideo));
  TextBoxStopTime->setText(durationText_);
}

void EditVideoLengthDialog::play() {
  if (paused_) {
    VideoEdit1->VideoEditResumePreview();
    paused_ = false;
    return;
  }
  VideoEdit1->setVideoEditOutputFormat(int{5});
  // The -1 asks playRange for the end of the video. A position that cannot be read as a number
  // counts as 0.
  playRange(toNumber(resumePosition_).value_or(0.0), -1.0);
}

// Shares paused_ with play, so after a pause either button resumes the same preview and the boxes
// are not read. Otherwise 10 and 25 play from second 10 to 25, and unreadable text counts as 0.
void EditVideoLengthDialog::playNewLength() {
  if (paused_) {
    VideoEdit1->VideoEditResumePreview();
    paused_ = false;
    return;
  }
  playRange(toNumber(TextBoxStartTime->text()).value_or(0.0), toNumber(TextBoxStopTime->text()).value_or(0.0));
}

// Rebuilds the timeline from `start` to `stop` (a negative stop: the whole
// duration) and starts the preview.
void EditVideoLengthDialog::playRange(double start, double stop) {
  VideoEdit1->setVideoEditOption23(false);
  // Without this the clips of the last preview would still be on the timeline when the new ones
  // are added.
  VideoEdit1->VideoEditClearTimeline();
  const double duration = VideoEdit1->VideoEditGetDuration(mSelctedVideo);
  durationText_ = numberText(duration);
  // A start of 0 with a stop of -1 on a 90-second video plays 0 to 90.
  if (stop < 0.0) stop = duration;
  VideoEdit1->VideoEditAddVideoClip(mSelctedVideo, start, stop, qint16{1});
  if (duration != 0.0) VideoEdit1->VideoEditAddAudioClip(mSelctedVideo, start, stop);
  VideoEdit1->VideoEditPlayPreview();
}

void EditVideoLengthDialog::pause() {
  VideoEdit1->VideoEditPausePreview();
  // Taken from the last position signal; if none has come since init, this is 0.
  resumePosition_ = numberText(lastPosition_);
  paused_ = true;
}

void EditVideoLengthDialog::stop() {
  VideoEdit1->VideoEditStop();
  // The paused flag stays: the next "Play" resumes once, then starts from 0.
  resumePosition_ = QStringLiteral("0");
}

// The texts go in as typed, so 10 and 25 give "10,25". The dialog is only hidden and
// QDialog::accept is not called, so no accepted signal is sent: the tag is the result.
void EditVideoLengthDialog::accept() {
  // A row removed meanwhile gets nothing.
  mLstItem.setTag(TextBoxStartTime->text() + ',' + TextBoxStopTime->text());
  hide();
}

// Cancel empties the tag, so a length set earlier is dropped as well.
void EditVideoLengthDialog::reject() {
  mLstItem.setTag(QString());
  hide();
}

// Stops the preview before the dialog goes; cancel is left alone, so the unload is not refused
// here.
void EditVideoLengthDialog::onUnload(bool& cancel) {
  (void)cancel;
  VideoEdit1->VideoEditStop();
}

}  // namespace vantiro::video
