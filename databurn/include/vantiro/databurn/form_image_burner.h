#pragma once

#include "vantiro/shell/data_burner_form.h"

class QLabel;
class QPushButton;

namespace vantiro::databurn {

// What sets the ISO burner and the IMG burner apart.
struct ImageBurnerKind {
  const char* formName;     // "FormIsoBurner", "FormImgBurner"
  const char* tagName;      // "iso_disc", "img_disc"
  bool isIso;               // Browse asks for an .iso file, else an .img file
  const char* title;        // Label1
  const char* placeholder;  // txtIsoFile until a file is chosen
};
extern const ImageBurnerKind kIsoBurner;
extern const ImageBurnerKind kImgBurner;

// Burns an existing .iso or .img file onto a recordable disc: a member of the
// data-burner family without a compilation. The recorder, speed, space line,
// write checks, status dialog, engine events and job end are the family's;
// the form adds the file choice and the burn of that file.
class FormImageBurner : public shell::DataBurnerForm {
  Q_OBJECT
 public:
  FormImageBurner(shell::ShellApi& shell, const ImageBurnerKind& kind, QWidget* parent = nullptr);

  const ImageBurnerKind& kind() const { return kind_; }

  // ---- controls ----
  QLabel* VantiroBanner = nullptr;
  QLabel* picDataBurner = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* LabelDrive = nullptr;
  QLabel* LabelSpeed = nullptr;
  QLabel* LabelFile = nullptr;
  QLabel* txtIsoFile = nullptr;  // a label: the only record of the chosen file
  QPushButton* btnSelectFile = nullptr;

  // ---- public members ----
  // These forms have no open or burn pending actions and no session import.
  void setShowOpenImg(bool) override {}
  void setShowOpenIso(bool) override {}
  void setImportPreviousSession(bool) override {}
  void selectIsoFile(bool isIso);
  void burnDisc() override;
  // The space line, mIsDiscReady and the capacity meter.
  void RecalcImageSize() { showSpaceStatus(); }

  // Members of the family these forms do not offer.
  void burnDiscFromISO() override {}
  void openIsoFile() override {}
  void saveImageAsISO() override {}
  void importPreviousSession() override {}
  void Remove() override {}
  void rename() override {}
  void newFolder() override {}

 protected:
  void createDataImage() override;

 private:
  void buildControls();
  const ImageBurnerKind& kind_;
};

}  // namespace vantiro::databurn
