#pragma once

#include "vantiro/core/folder_lock.h"
#include "vantiro/video/dvd_video_burning.h"
#include "vantiro/video/video_list_form.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantiro::video {

// Makes the DVD-Video authoring control the DVD maker places on itself: the
// registered control in the program, a recording stand-in with the same
// members in tests. Nothing when it cannot be made. The real one registers
// the control that ships beside the program when it is not registered yet.
using AuthoringControlFactory = std::function<QObject*(QWidget* parent)>;
AuthoringControlFactory realAuthoringControlFactory();
bool registerShippedAuthoringControl();

// The DVD maker: the user lists clips in playing order and presses Convert.
// The job puts every clip on one timeline and converts it into one MPEG-2
// stream in the work folder, has the authoring control build a VIDEO_TS
// folder with a chapter at each clip from it, and burns that folder with the
// burning core. The stages nest: the authoring runs inside the conversion's
// completion event, the burn inside the authoring control's completion
// event; each step checks afterwards that the form is still there. The
// status dialog's Cancel is taken during the authoring too, and ends the job
// before anything is burned; a Cancel routed during the burn (the program's
// end) stops the burn. Either way the finished DVD is kept.
//
// A running job owns its work folder: a second job, in this program or
// another, refuses that folder while the first lives.
class FormVideoDVDConverter : public VideoListForm {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "FormVideoDVDConverter";
  static constexpr int kMaxMinutes = 135;
  static constexpr const char* kProgId = "MORVECAST.morvecastCtrl.1";

  FormVideoDVDConverter(shell::ShellApi& shell, VideoEditFactory makeVideoEdit,
                        AuthoringControlFactory makeAuthoring, QWidget* parent = nullptr);
  ~FormVideoDVDConverter() override;

  // Controls.
  QCheckBox* CheckSettings = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* ComboOutputType = nullptr;
  QLabel* LabelMoreInfo = nullptr;
  QLabel* txtVideoDir = nullptr;
  QPushButton* btnSelectFile = nullptr;
  QComboBox* cmbDrives = nullptr;
  QComboBox* cmbWriteSpeeds = nullptr;
  QPushButton* btnRefreshDrive = nullptr;
  QCheckBox* chkdoubleLayer = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* TextDiscName = nullptr;
  QRadioButton* OptionResizeToFit = nullptr;
  QRadioButton* OptionNoResize = nullptr;
  QObject* morvecast1 = nullptr;

  // The burning half.
  DvdVideoBurning* burning() const { return burning_; }

  qint16 mTotalMinutes = 0;
  qint16 mTotalSeconds = 0;
  bool flgConvertError = false;
  bool flgJobEnded = false;

  void Convert() override;
  void Remove() override;
  void RemoveAll() override;
  void Cancel() override;
  void burnDisc() override;
  // From Convert to the job's end, the authoring call and a burn nested in
  // it included: the program's end waits for them to return.
  bool isJobRunning() const override;
  void refreshDrives();
  void dropFiles(const QStringList& paths) override;

  qint16 getVideoTimeTotal();
  double getVideoTotalSize() const;
  void SetTimeFormat(double seconds);
  void updateVideoTime();
  void EnableForm(bool on);

  // Shows or hides the settings panel as the check box says.
  void CheckSettings_Click();
  // The work-folder picker behind "Browse".
  void btnSelectFile_Click();
  // A row dragged within the list and dropped on the row `target` (0-based):
  // a copy goes in at the target's index, then the dragged row is removed.
  void moveRow(int dragged, int target);

  // The chapter starts of one title made of clips of these durations: 0, the
  // start of every following clip and a mark one second before the end, at
  // most 99 of them, none less than two seconds after the one before.
  static QList<float> chapterMarks(const QList<double>& durations);

  // Called with the work folder when a job ends, before its files are
  // removed (tests take the authored folder here).
  std::function<void(const QString& workFolder)> beforeCleanUp;
  // The free bytes of the file system of a folder (a seam for tests).
  static std::function<std::optional<qint64>(const QString&)>& freeSpaceOf();

 protected:
  void onLoad() override;
  void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
  void onUnload(bool& cancel) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void conversionComplete() override;
  QString failedVideoType() const override;

 private slots:
  void morvecast1_TotalProcessing(double iCurrentPos, double iOverallPos);
  void morvecast1_OnCompleted();

 private:
  void placeControls();
  void startMakingDVD();
  bool writeOutputSettings();
  void failConversionStart();
  void failAuthoring();
  // What Cancel does once no authoring call is under way: stops the
  // conversion, runs the burn's finish steps and returns the form to idle.
  void cancelJob();
  // The end of a job whose Cancel was taken after its burn's finish steps.
  void endCancelled();
  // Handles pending events, so that a Cancel from the status dialog reaches
  // the job while it runs inside the authoring call.
  void takeCancel();
  void cleanUpWorkFolder();
  // An upper estimate of the blocks the DVD of the listed clips takes.
  qint64 estimatedDiscBlocks() const;
  // Takes the authored VIDEO_TS folder out of the job's clean-up: its "DVD"
  // folder is renamed "DVD-1" (or the next free number). Its new path, or ""
  // when there is none to keep.
  QString keepAuthoredFolder();

  DvdVideoBurning* burning_ = nullptr;
  QString mTempFolder;
  QString mOutputName;
  QList<double> mClipDurations;
  qint16 mStretchMode = 0;
  bool buildRunning_ = false;
  // From the authoring call until the hand-over to the burn: a Cancel then
  // is only recorded (cancelAsked_), and the job ends when the build is done.
  bool authoringBeforeBurn_ = false;
  bool cancelAsked_ = false;
  // The work folder is this job's (its lock is taken) from the job's start
  // to its end; only then is its clean-up this form's to do.
  core::FolderLock workLock_;
  bool ownsWorkFolder_ = false;
  QPoint dragStart_;
};

}  // namespace vantiro::video
