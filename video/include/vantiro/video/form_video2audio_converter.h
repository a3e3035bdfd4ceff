#pragma once

#include "vantiro/video/video_list_form.h"

class QComboBox;
class QLabel;

namespace vantiro::video {

// The "Video2Audio" project: writes the sound of every listed video, whole,
// as an MP3, WMA or WAV file into a folder the user picks.
class FormVideo2AudioConverter : public VideoListForm {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "FormVideo2AudioConverter";

  FormVideo2AudioConverter(shell::ShellApi& shell, VideoEditFactory makeVideoEdit, QWidget* parent = nullptr);

  QComboBox* ComboOutputType = nullptr;
  QLabel* LabelMoreInfo = nullptr;

  void Convert() override;

  // The stop time of a whole file: its duration rounded to two decimals,
  // then to whole seconds (ties to even); nothing beyond the 16-bit range.
  static std::optional<qint16> stopTimeOf(double duration);

 protected:
  void onLoad() override;
  void conversionComplete() override;

 private:
  void convertNextAudioFile();
};

}  // namespace vantiro::video
