#pragma once

#include "vantiro/forms/form_widget.h"
#include "vantiro/forms/printable_text.h"

#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace vantiro::forms {
class FloatProgressBar;
}

namespace vantiro::shell {

class ShellApi;

// What the one-second timer writes into the caption.
enum class StatusCaptionRule {
  // The rounded value of `totalBar` and "%"; below 5 the main window is hidden again.
  TotalBar,
  // While the first stage runs (its bar's value differs from its maximum) the
  // stage's share in percent, afterwards the rounded value of `totalBar`.
  FirstStageThenTotal,
  // The caption stays "Status".
  Fixed,
};

// One heading and the progress bar below it.
struct StatusBarRow {
  QString labelName;
  QString labelText;
  QString barName;
};

// What makes one member of the status dialog family: its name, its fixed
// size, its bars and the rules that differ between members.
struct StatusDialogConfig {
  QString formName;
  int widthTwips = 0;
  int heightTwips = 0;
  std::vector<StatusBarRow> rows;  // top to bottom
  StatusCaptionRule captionRule = StatusCaptionRule::Fixed;
  QString totalBar;
  QString firstStageBar;                     // FirstStageThenTotal only
  bool cancelsWhenUnloadedBelowFull = false;  // unloading with `totalBar` below 100 cancels the job
  bool tracksStage = false;                   // keeps `stageOfCompletion`
};

// The members of the family.
StatusDialogConfig burnStatusDialogConfig();              // "BurnStatusDialog", the burner forms' dialog
StatusDialogConfig statusDialogVideoConversionConfig();   // "StatusDialogVideoConversion"
StatusDialogConfig burnStatusDialogVideoDVDConfig();      // "BurnStatusDialogVideoDVD"
StatusDialogConfig burnStatusDialogVideoConfig();         // "BurnStatusDialogVideo", the audio jobs' dialog

// The modeless status window of a running job. The job's project form loads
// it, fills its label and bars, and unloads it at the end; the dialog itself
// only passes Cancel and the shutdown choice to the main window, keeps the
// main window hidden while the job starts, and keeps its own size. It cannot
// be closed from its title bar or by Escape.
class BurnStatusDialog : public forms::FormDialog {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Status";
  static constexpr int kUpdateStatusInterval = 1000;
  static constexpr int kCloseMainFormInterval = 2000;

  BurnStatusDialog(StatusDialogConfig config, ShellApi& shell, QWidget* parent = nullptr);

  const StatusDialogConfig& config() const { return config_; }

  // The controls the job forms address by name.
  // Its texts name files and carry the kits' messages about them.
  forms::FileTextLabel* LabelStatus = nullptr;
  QPushButton* btnCancel = nullptr;
  QCheckBox* CheckShutDown = nullptr;
  QTimer* TimerUpDateStatus = nullptr;
  QTimer* TimerCloseMainForm = nullptr;
  QLabel* Picture1 = nullptr;

  // A bar or heading of this member by its name; nothing when it has none.
  forms::FloatProgressBar* bar(const QString& name) const;
  QLabel* label(const QString& name) const;
  forms::FloatProgressBar* prgTotalProgress() const { return bar("prgTotalProgress"); }
  forms::FloatProgressBar* TotalProgress() const { return bar("TotalProgress"); }
  forms::FloatProgressBar* ProgressBarVideoDecoder() const { return bar("ProgressBarVideoDecoder"); }
  forms::FloatProgressBar* ProgressBarBurningDVD() const { return bar("ProgressBarBurningDVD"); }

  // The DVD job's stage (1 conversion, 2 authoring, 3 burning); set to 1 at
  // load by the members that keep it.
  short stageOfCompletion = 0;

  short closeTimerTicks() const { return closeTimerTicks_; }
  short percentShown() const { return percentShown_; }

  // The timers' handlers, also called directly by tests.
  void TimerUpDateStatus_Timer();
  void TimerCloseMainForm_Timer();

  // Escape does not close the dialog.
  void reject() override;

 protected:
  void onLoad() override;
  void onUnload(bool& cancel) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildControls();
  QSize fixedSize() const;

  StatusDialogConfig config_;
  ShellApi& shell_;
  short closeTimerTicks_ = 0;
  short percentShown_ = 0;
};

}  // namespace vantiro::shell
