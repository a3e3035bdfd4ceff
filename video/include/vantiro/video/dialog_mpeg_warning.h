#pragma once

#include "vantiro/forms/form_widget.h"

#include <QString>

class QLabel;
class QPushButton;

namespace vantiro::video {

// The codec help: which decoders the video projects need and where to get
// them. A caller loads it (form name "DialogMpegWarning"), may mark the line
// of a file type with `videoType`, and shows it modally; "OK" unloads it, so
// every showing starts unmarked.
class DialogMpegWarning : public forms::FormDialog {
  Q_OBJECT
 public:
  static constexpr const char* kFormName = "DialogMpegWarning";

  explicit DialogMpegWarning(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* LabelQT = nullptr;
  QLabel* LabelDivX = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QPushButton* OKButton = nullptr;

  // Marks the codec line of a lower-case type: "mov"/"mp4", "avi", "flv"/"f4v".
  void videoType(const QString& ext);
  // The codec line shown marked, or nothing.
  QLabel* markedLine() const;

 private:
  void openUrl(const QString& url);
  void mark(QLabel* line);
};

// Loads the dialog, marks `type` ("" marks nothing) and shows it modally.
void showDialogMpegWarning(const QString& type = {});

}  // namespace vantiro::video
