#pragma once

#include "vantiro/forms/form_widget.h"
#include "vantiro/video/video_file_list.h"
#include "vantiro/video/video_list_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantiro::videoedit {
class VideoEdit;
}

namespace vantiro::video {

// The trim dialog: previews one listed video in its own conversion control
// and sets the part of it to convert. "OK" writes "start,stop" into the row's
// tag, "Cancel" empties it; both only hide the dialog, which stays loaded
// (and keeps its start text) for the next row.
class EditVideoLengthDialog : public forms::FormDialog {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "EditVideoLengthDialog";

  explicit EditVideoLengthDialog(VideoEditFactory makeVideoEdit, QWidget* parent = nullptr);

  // Set by the converter before `init`.
  QString mSelctedVideo;
  VideoRowRef mLstItem;

  void init();

  videoedit::VideoEdit* VideoEdit1 = nullptr;
  QLineEdit* TextBoxStartTime = nullptr;
  QLineEdit* TextBoxStopTime = nullptr;
  QPushButton* btnPlayNewLength = nullptr;
  QPushButton* btnPlay = nullptr;
  QPushButton* btnPause = nullptr;
  QPushButton* btnStop = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QLabel* LabelTime = nullptr;

  bool isPaused() const { return paused_; }
  const QString& resumePosition() const { return resumePosition_; }

 protected:
  void onUnload(bool& cancel) override;

 private:
  void play();
  void playNewLength();
  void playRange(double start, double stop);
  void pause();
  void stop();
  void accept() override;
  void reject() override;

  QString durationText_;
  QString resumePosition_ = QStringLiteral("0");
  double lastPosition_ = 0.0;
  bool paused_ = false;
};

}  // namespace vantiro::video
