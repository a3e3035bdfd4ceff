/*
 * Keeps a list of dropped video files and the state of the conversion job that runs over it
 * through one hidden video control. finishConversion(false) opens a job by setting converting_,
 * hiding the main window and showing the status dialog; finishConversion(true) takes all that
 * back. Refused outputs and failures leave by way of Cancel, which stops the control first. The
 * control's signals are acted on only while converting_ is set. outputFolder_ comes from the
 * folder picker and must be filled before output paths are built from it.
 */
#include "vantiro/video/video_list_form.h"

#include "vantiro/core/notification_sound.h"
#include "vantiro/core/twips.h"
#include "vantiro/forms/float_progress_bar.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/forms/work_list.h"
#include "vantiro/shell/burn_status_dialog.h"
#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/log.h"
#include "vantiro/shell/module_browse_folders.h"
#include "vantiro/shell/module_folders.h"
#include "vantiro/shell/shell_api.h"
#include "vantiro/shell/shut_down.h"
#include "vantiro/video/dialog_mpeg_warning.h"
#include "vantiro/videoedit/ffmpeg_video_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QResizeEvent>

namespace vantiro::video {

namespace {

// The list's margins to the form's edges, in twips.
constexpr int kListWidthMargin = 140;
// At 96 dpi, with 15 twips to the pixel, this leaves 65 pixels below the list for the controls
// row, against about 9 beside it.
constexpr int kListHeightMargin = 975;

// canonicalFilePath() is empty for a file that does not exist, which is the usual state of an
// output before its conversion. Without the fallback two such paths would both be empty and
// compare as the same file.
QString canonicalOrAbsolute(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

VideoEditFactory realVideoEditFactory() {
  return [](QWidget* parent) -> videoedit::VideoEdit* { return new videoedit::FfmpegVideoEdit(parent); };
}

VideoListForm::VideoListForm(shell::ShellApi& shell, VideoEditFactory makeVideoEdit, Texts texts, QWidget* parent)
    : ProjectForm(shell, parent), texts_(std::move(texts)) {
  ListView1 = new VideoFileList(this);
  forms::keepWorkListRows(ListView1);
  controls_ = new QWidget(this);
  controls_->setObjectName("controls");
  controlsRow_ = new QHBoxLayout(controls_);
  controlsRow_->setContentsMargins(6, 4, 6, 4);
  // The converters' control shows no picture; it lives hidden on the form.
  VideoEdit1 = makeVideoEdit(this);
  VideoEdit1->setObjectName("VideoEdit1");
  VideoEdit1->hide();
  connect(ListView1, &VideoFileList::filesDropped, this, &VideoListForm::dropFiles);
  // converting_ is read when the signal arrives, not when it is connected, so a completion that
  // comes in after Cancel is dropped.
  connect(VideoEdit1, &videoedit::VideoEdit::VideoEditConversionComplete, this, [this] {
    if (converting_) conversionComplete();
  });
  connect(VideoEdit1, &videoedit::VideoEdit::VideoEditProgress, this, [this](double position, double total) {
    if (converting_) conversionProgress(position, total);
  });
  connect(VideoEdit1, &videoedit::VideoEdit::VideoEditConversionFailed, this,
          [this](const QString& reason) {
            if (converting_) conversionFailed(reason);
          });
}

// Defaulted here, where DetectOsType is a complete type, as deleting it through osType_ requires.
VideoListForm::~VideoListForm() = default;

void VideoListForm::onLoad() {
  osType_ = std::make_unique<shell::DetectOsType>();
  TagName = texts_.tagName;
  setWindowTitle(texts_.caption);
  shell().setStatusText(texts_.statusAtLoad);
  shell().setToolbarEnabled(true);
  mblnUnloadOk = true;
  resize(core::twipsToPixels(7000), core::twipsToPixels(5000));
}

// Ends the job by hand rather than through Cancel, whose finishConversion(true) would also play
// the sound on XP and Vista and act on a shut-down request.
void VideoListForm::onUnload(bool& cancel) {
  (void)cancel;
  // Closing the program or the project mid-job stops the conversion: the
  // control ends its ffmpeg and removes the partial file.
  if (converting_) {
    VideoEdit1->VideoEditStop();
    converting_ = false;
    if (statusDialog_) forms::forms().unload(statusDialog_.data());
    shell().setMainWindowVisible(true);
  }
}

void VideoListForm::resizeEvent(QResizeEvent* event) {
  ProjectForm::resizeEvent(event);
  const int width = std::max(0, event->size().width() - core::twipsToPixels(kListWidthMargin));
  const int height = std::max(0, event->size().height() - core::twipsToPixels(kListHeightMargin));
  // setGeometry respects the list's minimum size. At 96 dpi a form 120 high asks for 55; if the
  // minimum holds the list at 100, the controls start at y 100 and keep their 65 pixels.
  ListView1->setGeometry(0, 0, width, height);
  // The list keeps its rows in a low window: the controls go below it and
  // the form then reaches further down.
  controls_->setGeometry(0, ListView1->height(), event->size().width(), event->size().height() - height);
}

// dropFiles knows these rows by the text of the first one, so the first entry has to read
// "Instructions" for the first drop to clear them.
void VideoListForm::fillInstructions() {
  for (const QString& text : texts_.instructions) addInstructionRow(text);
}

// Takes out the first selected row only. Deleting a QTreeWidgetItem also detaches it from its
// tree.
void VideoListForm::Remove() {
  const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
  if (selected.isEmpty()) return;
  delete selected.first();
}

void VideoListForm::RemoveAll() { ListView1->clear(); }

bool VideoListForm::IsPathDirectory(const QString& path) { return QFileInfo(path).isDir(); }

// Only '/' separates: "in/a.avi" gives "a.avi", a path without a slash comes back whole, and one
// ending in a slash gives an empty name.
QString VideoListForm::GetLastPathItem(const QString& path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? path : path.mid(slash + 1);
}

// Compares the last three characters rather than a true suffix, which is why the list below holds
// "peg" for .mpeg and ".wm" for the two-letter extension.
bool VideoListForm::isVideoFile(const QString& path) {
  const QString ext = path.right(3).toLower();
  if (ext == "flv" || ext == "3gp") return true;
  if (ext == "mov" || ext == "mp4") {
    // Without QuickTime the user sees the codec help here and then the refusal message of
    // dropFiles, since false is returned as for an unknown type.
    if (VideoEdit1->VideoEditCanHandleQuickTime()) return true;
    showCodecHelp(ext);
    return false;
  }
  static const QStringList kOthers{"wmv", ".wm", "peg", "mpg", "vob", "f4v", "avi"};
  return kOthers.contains(ext);
}

void VideoListForm::dropFiles(const QStringList& paths) {
  if (ListView1->rowCount() > 0 && ListView1->rowText(1) == QLatin1String("Instructions")) ListView1->clear();
  for (const QString& path : paths) {
    const QString name = GetLastPathItem(path);
    // Comes before the type check, so a folder named like a video is passed over without a
    // message.
    if (IsPathDirectory(path)) continue;
    if (isVideoFile(path)) {
      addVideoRow(path, name);
    } else {
      forms::prompts().messageBox(texts_.refusedDrop, forms::MsgButtons::Ok, forms::MsgIcon::Information,
                                  QStringLiteral("Warning"));
    }
  }
}

// Stores the pick as well as returning it, because outputPathFor and the completion text read
// outputFolder_ later in the job.
QString VideoListForm::askOutputFolder() {
  return outputFolder_ = shell::BrowseForFolder(this, QStringLiteral("Please Select an Output Destination for the Converted Files"),
                                shell::GetSpecialFolderPath(shell::Csidl::Personal));
}

void VideoListForm::leaveConverting() {
  unsetCursor();
  if (statusDialog_) forms::forms().unload(statusDialog_.data());
  // Unloading may delete the dialog only later, so the pointer is dropped now and the progress
  // methods find no bar to write to.
  statusDialog_ = nullptr;
  converting_ = false;
  shell().setMainWindowVisible(true);
  ListView1->setEnabled(true);
}

// Works in both directions: true ends a job, false begins one. Ending can also be reached when no
// job was begun, as the null check on the dialog in leaveConverting allows.
void VideoListForm::finishConversion(bool isDone) {
  if (isDone) {
    leaveConverting();
    shell().setStatusText(QStringLiteral("Conversion Complete: ") + outputFolder_);
    const QString windows = osType_ ? osType_->WindowsName() : QString();
    if (windows == QLatin1String("XP") || windows == QLatin1String("Vista")) core::notificationSound().play();
    // The request belongs to a job that ran: a job that never started a
    // conversion (folder picker cancelled, refused at its first file) leaves
    // the computer on whatever an earlier job left in the flag.
    if (shell().shutDownRequested() && conversionStarted_) shell::ShutDownWindows();
    // Cleared only after the shut-down test has read it, so that the next job starts without this
    // one's mark.
    conversionStarted_ = false;
  } else {
    shell().setMainWindowVisible(false);
    statusDialog_ = forms::forms().loadAs<shell::BurnStatusDialog>(texts_.statusDialog);
    if (statusDialog_) statusDialog_->show();
    setCursor(Qt::WaitCursor);
    converting_ = true;
  }
  // Locks the list for the length of the job, so that rows cannot be removed or added by hand
  // while the job walks them.
  ListView1->setEnabled(isDone);
}

void VideoListForm::Cancel() {
  VideoEdit1->VideoEditStop();
  finishConversion(true);
  // Written last, because finishConversion(true) has just put "Conversion Complete: " in the same
  // place.
  shell().setStatusText(QStringLiteral("Conversion Cancelled"));
}

void VideoListForm::failWithError() {
  // Runs before the message box, so the main window is back and the job closed by the time the
  // user reads the error.
  Cancel();
  forms::prompts().messageBox(QStringLiteral("An Error has occurred while decoding the File. - Converter"),
                              forms::MsgButtons::Ok, forms::MsgIcon::Critical, QStringLiteral("Error"));
}

QString VideoListForm::outputPathFor(const QString& source, const QString& extension) const {
  const QString name = GetLastPathItem(source);
  // Cuts four characters, the dot and a three-letter extension: "a.avi" with ".mpg" becomes
  // "a.mpg". The max matters for names shorter than four, as left() with a negative count would
  // return the whole name.
  return QDir(outputFolder_).filePath(name.left(std::max<qsizetype>(0, name.size() - 4)) + extension);
}

bool VideoListForm::outputMayBeWritten(const QString& outputPath) {
  const QString output = outputPath.trimmed();
  const QString outputCanonical = canonicalOrAbsolute(outputPath);
  // Checks all listed files, not just the current one, since the output could overwrite a source
  // whose turn is still to come.
  for (const QString& source : ListView1->filePaths()) {
    // The text comparison catches names that differ only in case; the canonical one catches the
    // same file reached through a link.
    if (output.compare(source.trimmed(), Qt::CaseInsensitive) == 0 ||
        outputCanonical == canonicalOrAbsolute(source)) {
      forms::prompts().messageBox(
          QStringLiteral("The file source and destination folders are the same. The file was not converted"),
          forms::MsgButtons::Ok, forms::MsgIcon::Information,
          QStringLiteral("Please select a different output folder..."));
      Cancel();
      return false;
    }
  }
  if (QFileInfo::exists(outputPath)) {
    const forms::MsgAnswer answer = forms::prompts().messageBox(
        GetLastPathItem(outputPath) + QStringLiteral(" already exists in the output folder - Do you want to replace it?"),
        forms::MsgButtons::YesNo, forms::MsgIcon::Question);
    // An answer other than Yes ends the whole job, not just this row. The caller has nothing left
    // to clean up after false.
    if (answer != forms::MsgAnswer::Yes) {
      Cancel();
      return false;
    }
  }
  return true;
}

void VideoListForm::showCodecHelp(const QString& videoType) { showDialogMpegWarning(videoType); }

void VideoListForm::conversionProgress(double position, double total) {
  forms::FloatProgressBar* bar = statusDialog_ ? statusDialog_->ProgressBarVideoDecoder() : nullptr;
  if (!bar) return;
  bar->setMinimum(0.0);
  // A total of 0 keeps the earlier maximum, and the test below then leaves the value alone too.
  // Position 4 of 10 shows as 4; position 10 of 10 is not drawn.
  if (total != 0.0) bar->setMaximum(total);
  if (position < total) bar->setValue(position);
}

void VideoListForm::conversionFailed(const QString& reason) {
  shell::WriteLog(QStringLiteral("Conversion of ") + currentPath + QStringLiteral(" failed: ") + reason);
  // The type is asked for while the job is still open; Cancel closes it only after the help has
  // been called up.
  showCodecHelp(failedVideoType());
  Cancel();
}

void VideoListForm::setTotalProgressRange(int rows) {
  forms::FloatProgressBar* bar = statusDialog_ ? statusDialog_->TotalProgress() : nullptr;
  if (!bar) return;
  bar->setMinimum(0.0);
  bar->setMaximum(static_cast<float>(rows));
}

void VideoListForm::setTotalProgressValue(double value) {
  forms::FloatProgressBar* bar = statusDialog_ ? statusDialog_->TotalProgress() : nullptr;
  if (bar) bar->setValue(static_cast<float>(value));
}

// conversionProgress skips a position equal to the total, so the bar can stop short of its end;
// this moves it there.
void VideoListForm::fillDecoderBar() {
  forms::FloatProgressBar* bar = statusDialog_ ? statusDialog_->ProgressBarVideoDecoder() : nullptr;
  if (bar) bar->setValue(bar->maximum());
}

}  // namespace vantiro::video
