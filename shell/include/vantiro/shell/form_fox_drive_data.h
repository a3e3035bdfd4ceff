#pragma once

#include "vantiro/forms/form_widget.h"

#include <QString>

namespace vantiro::foxburner {
class FoxBurner;
}

namespace vantiro::shell {

// A hidden form holding a second FoxBurner control, through which the
// Bin/Cue burner looks at the disc in a drive: it sets the project type and
// the drive letter, reads FoxBurner1's MediaTypeText and DiscState, and
// unloads the form. Never shown.
class FormFoxDriveData : public forms::FormWidget {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "FormFoxDriveData";

  explicit FormFoxDriveData(QWidget* parent = nullptr);

  // The form's control, owned by the form.
  foxburner::FoxBurner* FoxBurner1 = nullptr;

  void setProjectType(short projectType);
  void setDriveLetter(const QString& letter);
};

}  // namespace vantiro::shell
