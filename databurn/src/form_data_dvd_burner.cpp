/*
 * Builds the data disc window: the DataBurnerForm base supplies the drive controls and compilation
 * views, and this class keeps the labels and splitter of the finished layout.
 */
#include "vantiro/databurn/form_data_dvd_burner.h"

#include <QResizeEvent>

namespace vantiro::databurn {

FormDataDvdBurner::FormDataDvdBurner(shell::ShellApi& shell, QWidget* parent) : DataBurnerForm(shell, {}, parent) {
  setWindowTitle("Data Disc");
  buildControls();
}

void FormDataDvdBurner::buildControls() {
  buildDriveControls();
  buildCompilationViews();

  const CompilationWindow window = layOutCompilationWindow();
  LabelDiscID = window.LabelDiscID;
  LabelDrive = window.LabelDrive;
  LabelSpeed = window.LabelSpeed;
  imgSplitter = window.imgSplitter;
}

void FormDataDvdBurner::resizeEvent(QResizeEvent* event) {
  DataBurnerForm::resizeEvent(event);
  // The width comes from the resize event, because none is settled while the constructor builds
  // the layout.
  placeSplitterOnce(imgSplitter, splitterPlaced_, event->size().width());
}

}  // namespace vantiro::databurn
