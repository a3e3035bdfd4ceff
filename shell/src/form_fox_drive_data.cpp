/*
 * Wraps a FoxBurner object, created in the constructor, in a window of its own and passes the
 * project type and drive letter straight on to it.
 */
#include "vantiro/shell/form_fox_drive_data.h"

#include "vantiro/foxburner/fox_burner.h"

namespace vantiro::shell {

FormFoxDriveData::FormFoxDriveData(QWidget* parent) : FormWidget(parent) {
  setWindowTitle(kCaption);
  FoxBurner1 = foxburner::FoxBurner::create(this);
}

void FormFoxDriveData::setProjectType(short projectType) { FoxBurner1->SetProjectType(projectType); }

void FormFoxDriveData::setDriveLetter(const QString& letter) { FoxBurner1->setDriveLetter(letter); }

}  // namespace vantiro::shell
