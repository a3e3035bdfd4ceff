#pragma once

namespace vantiro::shell {

// What the main window calls directly on the data disc project form, beyond
// the routed members every project form has. The data disc form implements it
// next to ProjectForm; its import flag is ProjectForm::setImportPreviousSession.
class DataDiscForm {
 public:
  virtual ~DataDiscForm() = default;

  // Each flag asks the form to open an IMG image, an ISO image or the boot
  // options once its drives are ready.
  virtual void setShowOpenImg(bool value) = 0;
  virtual void setShowOpenIso(bool value) = 0;
  virtual void setShowBootable(bool value) = 0;
  // Opens the boot options dialog for the compilation ("Bootable CD/DVD").
  virtual void showBootOptions() = 0;
};

}  // namespace vantiro::shell
