#pragma once

#include <QString>

class QWidget;

namespace vantiro::dvdenginex {
class DataDiscImage;
}

namespace vantiro::shell {

// The form name the boot options dialog is registered under.
inline constexpr const char* kBootOptionsFormName = "FormBootable";

// What the data burner forms call on the boot options dialog. The dialog
// lives in the data disc subsystem; forms of other subsystems reach it
// through the form runtime by its name and this interface.
class BootOptionsDialog {
 public:
  virtual ~BootOptionsDialog() = default;

  // Shows the dialog modally over `owner` for `image` and returns when it has
  // closed. `driveLetter` (no colon) is the recorder the extraction reads
  // from.
  virtual void showBootOptions(dvdenginex::DataDiscImage* image, QWidget* owner, const QString& driveLetter) = 0;
};

}  // namespace vantiro::shell
