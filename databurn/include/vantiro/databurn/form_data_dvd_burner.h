#pragma once

#include "vantiro/shell/data_burner_form.h"

class QLabel;
class QSplitter;

namespace vantiro::databurn {

// The data disc project ("data_disc", "udf_data_disc", "ISO9660_disc",
// "mp3_disc", "wma_disc"): the volume label, recorder and speed in the top
// row, the folder tree and the file list side by side below it. Everything
// it does is the data-burner family's master behaviour.
class FormDataDvdBurner : public shell::DataBurnerForm {
  Q_OBJECT
 public:
  // Each pane keeps this much width; the bar stops this far from the edges.
  static constexpr int kTopRowTwips = 450;

  explicit FormDataDvdBurner(shell::ShellApi& shell, QWidget* parent = nullptr);

  QLabel* LabelDiscID = nullptr;
  QLabel* LabelDrive = nullptr;
  QLabel* LabelSpeed = nullptr;
  QSplitter* imgSplitter = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildControls();
  bool splitterPlaced_ = false;
};

}  // namespace vantiro::databurn
