#pragma once

#include "vantiro/video/video_list_form.h"

class QComboBox;

namespace vantiro::video {

// The "Convert Video" project: converts every listed video, whole or
// between its trim points, into one output type and size, one file after
// another, into a folder the user picks. A double click on a file row opens
// the trim dialog; "Custom Size" opens the custom size dialog, which writes
// the three public sizes below.
class FormVideoConverter : public VideoListForm {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "FormVideoConverter";

  FormVideoConverter(shell::ShellApi& shell, VideoEditFactory makeVideoEdit, QWidget* parent = nullptr);

  // How the picture is fitted to the output size (0 resize to fit, 1 no
  // resize, 2 aspect ratio with letter box, 3 resize without letter box).
  qint16 m_StretchMode = 0;
  qint16 m_CustomVideoWidth = 720;
  qint16 m_CustomVideoHeight = 480;

  QComboBox* ComboOutputType = nullptr;
  QComboBox* ComboSize = nullptr;

  void Convert() override;

  // The drop-downs' choice handling (run by a user's choice and by filling).
  void ComboOutputType_Click();
  void ComboSize_Click();
  // A double click on the list: the trim dialog for the selected file row.
  void ListView1_DblClick();

  // The output type's extension, "" for an unknown type.
  static QString extensionOf(const QString& outputType);

 protected:
  void onLoad() override;
  void conversionComplete() override;
  QString failedVideoType() const override { return currentPath.right(3).toLower(); }

 private:
  void fillOutputTypes();
  void fillSizes();
  bool writeOutputProperties();
  void convertNextFile();

  QString extension_;
};

}  // namespace vantiro::video
