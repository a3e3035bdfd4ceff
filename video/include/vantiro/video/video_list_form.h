#pragma once

#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/project_form.h"
#include "vantiro/video/video_file_list.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QHBoxLayout;

namespace vantiro::videoedit {
class VideoEdit;
}

namespace vantiro::shell {
class DetectOsType;
}

namespace vantiro::video {

// Makes the conversion control a form or dialog places on itself: the real
// one in the program, a scripted one in tests.
using VideoEditFactory = std::function<videoedit::VideoEdit*(QWidget* parent)>;
VideoEditFactory realVideoEditFactory();

// The base of the project forms that convert a list of video files one after
// another through their own conversion control: the video converter, the
// video to audio converter, and the video DVD maker.
//
// It owns what they share:
// - `ListView1` with file rows and instruction rows, the drop handling with
//   the video-file test, `Remove` and `RemoveAll`;
// - the job frame: the output folder, the status dialog (`Texts::statusDialog`,
//   shown and unloaded by `finishConversion`), `Cancel`, the progress
//   bars, the completion texts, the notification sound and the power-off;
// - the output checks every converter runs before a file is written: no
//   output over a listed source, no existing file replaced without asking;
// - the codec help dialog after a refused or failed conversion.
//
// A member form supplies its texts (`Texts`), puts its own controls into
// `controlsRow()`, and writes its `Convert` and per-file step with the
// protected helpers (`askOutputFolder`, `finishConversion`, `outputPathFor`,
// `outputMayBeWritten`, `noteConversionStarted`, `showCodecHelp`). The
// control's events count only while a job runs: completion arrives in
// `conversionComplete`, progress in `conversionProgress` (the decoder bar by
// default); a failure is logged, shows the codec help marked with
// `failedVideoType()` and cancels the job.
class VideoListForm : public shell::ProjectForm {
  Q_OBJECT
 public:
  struct Texts {
    QString tagName;          // the run-mode key
    QString caption;          // the window title
    QString statusAtLoad;     // the status text shown at load
    QString refusedDrop;      // the "Warning" message for a dropped file that is not a video
    QStringList instructions; // the instruction rows filled at load
    // The status dialog of the family the job shows (the DVD maker's differs).
    QString statusDialog = QStringLiteral("StatusDialogVideoConversion");
  };

  VideoListForm(shell::ShellApi& shell, VideoEditFactory makeVideoEdit, Texts texts, QWidget* parent = nullptr);
  ~VideoListForm() override;

  VideoFileList* ListView1 = nullptr;
  videoedit::VideoEdit* VideoEdit1 = nullptr;

  void Remove() override;
  void RemoveAll() override;
  // Stops the job: the control stops, the job ends, "Conversion Cancelled".
  void Cancel() override;

  // The video-file test: by the last three letters of the path. MOV and MP4
  // need the control's QuickTime-class support; without it the codec help
  // dialog shows with that line marked and the file is refused.
  bool isVideoFile(const QString& path);
  static bool IsPathDirectory(const QString& path);
  // The text after the last "/" (the whole path when there is none).
  static QString GetLastPathItem(const QString& path);

  // A drop of these paths on the list, in the order given: a list still
  // showing the instructions is cleared first, folders are skipped, videos
  // appended, anything else refused with the "Warning" message.
  virtual void dropFiles(const QStringList& paths);

  bool isConverting() const { return converting_; }
  const QString& outputFolder() const { return outputFolder_; }
  shell::BurnStatusDialog* statusDialog() const { return statusDialog_; }

 protected:
  void onLoad() override;
  void onUnload(bool& cancel) override;
  void resizeEvent(QResizeEvent* event) override;

  // The row of controls below the list, for the member's own drop-downs.
  QHBoxLayout* controlsRow() const { return controlsRow_; }

  void fillInstructions();
  void addVideoRow(const QString& path, const QString& name) { ListView1->addFileRow(path, name); }
  void addInstructionRow(const QString& text) { ListView1->addInstructionRow(text); }

  // Asks for the output folder; "" when the user cancelled.
  QString askOutputFolder();
  // Enters (false: main window hidden, status dialog up, list disabled,
  // hourglass) or leaves (true: the reverse, "Conversion Complete: " and the
  // folder, the sound, the power-off of a job that ran) the converting state.
  virtual void finishConversion(bool isDone);
  // The idle half of finishConversion without its completion text, sound and
  // power-off: status dialog unloaded, main window shown, list enabled.
  void leaveConverting();
  // The run-time error step: the job is cancelled and the error reported.
  void failWithError();

  // The output file for a source: the folder, the source's name less its
  // last four characters, the extension.
  QString outputPathFor(const QString& source, const QString& extension) const;
  // True when the output may be written: it is none of the listed sources
  // (else the same-folder message and Cancel), and it does not exist or the
  // user agreed to replace it (else Cancel).
  bool outputMayBeWritten(const QString& outputPath);
  // A conversion or save of the job is under way (only then does the job's
  // end turn the computer off).
  void noteConversionStarted() { conversionStarted_ = true; }

  // The codec help dialog, shown modally; `videoType` marks a line ("" none).
  void showCodecHelp(const QString& videoType);

  // Rows of the job, 1-based.
  int currentRow = 0;
  int finishedFiles = 0;
  QString currentPath;

  // The control's events during a job (only while converting).
  virtual void conversionComplete() = 0;
  virtual void conversionProgress(double position, double total);
  // The codec line to mark after a failed conversion ("" none).
  virtual QString failedVideoType() const { return {}; }

  void setTotalProgressRange(int rows);
  void setTotalProgressValue(double value);
  void fillDecoderBar();

 private:
  void conversionFailed(const QString& reason);

  Texts texts_;
  std::unique_ptr<shell::DetectOsType> osType_;
  QWidget* controls_ = nullptr;
  QHBoxLayout* controlsRow_ = nullptr;
  QPointer<shell::BurnStatusDialog> statusDialog_;
  QString outputFolder_;
  bool converting_ = false;
  bool conversionStarted_ = false;
};

}  // namespace vantiro::video
