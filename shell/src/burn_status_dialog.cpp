#include "vantiro/shell/burn_status_dialog.h"

#include "vantiro/shell/banner_picture.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/shell/disable_close_button.h"
#include "vantiro/shell/shell_api.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace vantiro::shell {

namespace {

using core::roundHalfEven;

constexpr const char* kShutDownCaption = "Turn Off Computer when done";

// A whole number as the 16-bit variables hold it; nothing when it cannot be one.
std::optional<short> toShort(double value) {
  if (!std::isfinite(value) || value < std::numeric_limits<short>::min() ||
      value > std::numeric_limits<short>::max()) {
    return std::nullopt;
  }
  return static_cast<short>(value);
}

// The first stage's share in percent; nothing when its maximum rounds to 0.
std::optional<short> stagePercent(double value, double maximum) {
  const double roundedMaximum = roundHalfEven(maximum);
  if (roundedMaximum == 0.0) return std::nullopt;
  return toShort(roundHalfEven(roundHalfEven(value) / roundedMaximum * 100.0));
}

// The overall bar's share of its maximum in percent. Most overall bars run to
// 100, where the share is the value itself; the audio converter's counts files.
std::optional<short> totalPercent(const forms::FloatProgressBar& total) {
  const double maximum = total.maximum();
  if (maximum == 100.0) return toShort(roundHalfEven(total.value()));
  if (!(maximum > 0.0)) return std::nullopt;
  return toShort(roundHalfEven(total.value() / maximum * 100.0));
}

}  // namespace

StatusDialogConfig burnStatusDialogConfig() {
  StatusDialogConfig c;
  c.formName = "BurnStatusDialog";
  c.widthTwips = 7590;
  c.heightTwips = 4260;
  c.rows = {{"lblTotalWritten", "Total Burned", "prgTotalProgress"}};
  c.captionRule = StatusCaptionRule::TotalBar;
  c.totalBar = "prgTotalProgress";
  c.cancelsWhenUnloadedBelowFull = true;
  return c;
}

StatusDialogConfig statusDialogVideoConversionConfig() {
  StatusDialogConfig c;
  c.formName = "StatusDialogVideoConversion";
  c.widthTwips = 7725;
  c.heightTwips = 5055;
  c.rows = {{"LabelTotalWritten", "Total Progress", "TotalProgress"},
            {"LabelTrackWritten", "Decoding Video", "ProgressBarVideoDecoder"}};
  c.captionRule = StatusCaptionRule::FirstStageThenTotal;
  c.totalBar = "TotalProgress";
  c.firstStageBar = "ProgressBarVideoDecoder";
  return c;
}

StatusDialogConfig burnStatusDialogVideoDVDConfig() {
  StatusDialogConfig c;
  c.formName = "BurnStatusDialogVideoDVD";
  c.widthTwips = 7725;
  c.heightTwips = 5355;
  c.rows = {{"LabelTrackWritten", "Decoding Video", "ProgressBarVideoDecoder"},
            {"LabelTotalWritten", "Creating DVD File Structure", "TotalProgress"},
            {"Label1", "Burning DVD", "ProgressBarBurningDVD"}};
  c.captionRule = StatusCaptionRule::Fixed;
  c.totalBar = "TotalProgress";
  c.tracksStage = true;
  return c;
}

StatusDialogConfig burnStatusDialogVideoConfig() {
  StatusDialogConfig c;
  c.formName = "BurnStatusDialogVideo";
  c.widthTwips = 7725;
  c.heightTwips = 5055;
  c.rows = {{"LabelTrackWritten", "Decoding Video", "ProgressBarVideoDecoder"},
            {"LabelTotalWritten", "Creating DVD File Structure", "TotalProgress"}};
  c.captionRule = StatusCaptionRule::FirstStageThenTotal;
  c.totalBar = "TotalProgress";
  c.firstStageBar = "ProgressBarVideoDecoder";
  return c;
}

BurnStatusDialog::BurnStatusDialog(StatusDialogConfig config, ShellApi& shell, QWidget* parent)
    : FormDialog(parent), config_(std::move(config)), shell_(shell) {
  setWindowTitle(kCaption);
  setModal(false);
  buildControls();
  setFixedSize(fixedSize());
}

QSize BurnStatusDialog::fixedSize() const {
  return {core::twipsToPixels(config_.widthTwips), core::twipsToPixels(config_.heightTwips)};
}

void BurnStatusDialog::buildControls() {
  auto* layout = new QVBoxLayout(this);

  Picture1 = new QLabel(this);
  Picture1->setObjectName("Picture1");
  Picture1->setPixmap(bannerPicture(fixedSize().width(), 48));
  Picture1->setScaledContents(true);
  Picture1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  Picture1->setFixedHeight(48);
  layout->addWidget(Picture1);

  for (const StatusBarRow& row : config_.rows) {
    auto* heading = new QLabel(row.labelText, this);
    heading->setObjectName(row.labelName);
    layout->addWidget(heading);
    auto* bar = new forms::FloatProgressBar(this);
    bar->setObjectName(row.barName);
    layout->addWidget(bar);
  }

  LabelStatus = new forms::FileTextLabel("LabelStatus", this);
  LabelStatus->setObjectName("LabelStatus");
  layout->addWidget(LabelStatus);
  layout->addStretch();

  auto* bottom = new QHBoxLayout;
  CheckShutDown = new QCheckBox(kShutDownCaption, this);
  CheckShutDown->setObjectName("CheckShutDown");
  bottom->addWidget(CheckShutDown);
  bottom->addStretch();
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  bottom->addWidget(btnCancel);
  layout->addLayout(bottom);

  TimerUpDateStatus = new QTimer(this);
  TimerUpDateStatus->setObjectName("TimerUpDateStatus");
  TimerUpDateStatus->setInterval(kUpdateStatusInterval);
  TimerCloseMainForm = new QTimer(this);
  TimerCloseMainForm->setObjectName("TimerCloseMainForm");
  TimerCloseMainForm->setInterval(kCloseMainFormInterval);

  connect(btnCancel, &QPushButton::clicked, this, [this] { shell_.Cancel(); });
  // Every change of the box, by the user or by code, as its Click always did.
  connect(CheckShutDown, &QCheckBox::stateChanged, this,
          [this](int state) { shell_.setShutDownRequested(state == Qt::Checked); });
  connect(TimerUpDateStatus, &QTimer::timeout, this, &BurnStatusDialog::TimerUpDateStatus_Timer);
  connect(TimerCloseMainForm, &QTimer::timeout, this, &BurnStatusDialog::TimerCloseMainForm_Timer);
}

forms::FloatProgressBar* BurnStatusDialog::bar(const QString& name) const {
  return name.isEmpty() ? nullptr : findChild<forms::FloatProgressBar*>(name);
}

QLabel* BurnStatusDialog::label(const QString& name) const {
  return name.isEmpty() ? nullptr : findChild<QLabel*>(name);
}

void BurnStatusDialog::onLoad() {
  // A new job's box starts unticked, and so does its request: a tick left from
  // an earlier job must not turn the computer off at the end of this one.
  shell_.setShutDownRequested(false);
  percentShown_ = 0;
  LabelStatus->setText(QString());
  setCursor(Qt::WaitCursor);
  if (config_.tracksStage) stageOfCompletion = 1;
  DisableCloseButton(this);
  closeTimerTicks_ = 0;
  TimerUpDateStatus->start();
  TimerCloseMainForm->start();
}

void BurnStatusDialog::onUnload(bool& cancel) {
  (void)cancel;
  unsetCursor();
  if (!config_.cancelsWhenUnloadedBelowFull) return;
  // Closing before the bar is full cancels the job. The form is still asked
  // only once when its own Cancel unloads the dialog: an unload nested in this
  // one returns at once, and the main window does not pass on a Cancel that
  // arrives while it is passing one on.
  const forms::FloatProgressBar* total = bar(config_.totalBar);
  if (total != nullptr && total->value() < 100.0) shell_.Cancel();
}

void BurnStatusDialog::reject() {}

void BurnStatusDialog::resizeEvent(QResizeEvent* event) {
  FormDialog::resizeEvent(event);
  if (event->size() != fixedSize()) resize(fixedSize());
}

void BurnStatusDialog::TimerUpDateStatus_Timer() {
  switch (config_.captionRule) {
    case StatusCaptionRule::Fixed:
      return;
    case StatusCaptionRule::TotalBar: {
      const forms::FloatProgressBar* total = bar(config_.totalBar);
      if (total == nullptr) return;
      const std::optional<short> percent = totalPercent(*total);
      if (!percent) return;
      setWindowTitle(QStringLiteral("%1%").arg(*percent));
      if (*percent < 5) shell_.setMainWindowVisible(false);
      return;
    }
    case StatusCaptionRule::FirstStageThenTotal: {
      const forms::FloatProgressBar* stage = bar(config_.firstStageBar);
      const forms::FloatProgressBar* total = bar(config_.totalBar);
      if (stage == nullptr || total == nullptr) return;
      // A percentage that cannot be computed leaves the last one shown.
      const std::optional<short> percent = stage->maximum() != stage->value()
                                               ? stagePercent(stage->value(), stage->maximum())
                                               : totalPercent(*total);
      if (percent) percentShown_ = *percent;
      setWindowTitle(QStringLiteral("%1%").arg(percentShown_));
      return;
    }
  }
}

void BurnStatusDialog::TimerCloseMainForm_Timer() {
  shell_.setMainWindowVisible(false);
  ++closeTimerTicks_;
  if (closeTimerTicks_ > 2) TimerCloseMainForm->stop();
}

}  // namespace vantiro::shell
