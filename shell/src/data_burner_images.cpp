// The data-burner family's image files and sessions: burning an image file,
// opening one into the compilation, saving the compilation as an ISO file,
// importing the disc's last session and the boot options.
#include "vantiro/shell/data_burner_form.h"

#include "data_burner_settings.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/shell/boot_options_dialog.h"
#include "vantiro/shell/compilation_views.h"
#include "vantiro/shell/shell_api.h"

#include <QFileInfo>
#include <QLineEdit>

namespace vantiro::shell {

namespace {

constexpr const char* kIsoFilter = "ISO file (*.iso)|*.iso";
constexpr const char* kImgFilter = "IMG file (*.img)|*.img";
constexpr const char* kOpenFailed = "Image could not be opened. - May be a UDF Image";

void critical(const QString& text) {
  forms::prompts().messageBox(text, forms::MsgButtons::Ok, forms::MsgIcon::Critical);
}

}  // namespace

// The one file dialog behind the open, save and burn commands. It gives no value when no file was
// chosen, and the callers then return before they touch the image. Only saving asks before it
// overwrites a file.
std::optional<QString> DataBurnerForm::chooseFile(bool save, const QString& title, const QString& fileName, bool iso) {
  forms::FileDialogRequest request;
  request.title = title;
  request.fileName = fileName;
  request.filter = iso ? kIsoFilter : kImgFilter;
  request.confirmOverwrite = save;
  return save ? forms::prompts().saveFile(request) : forms::prompts().openFile(request);
}

void DataBurnerForm::burnDiscFromISO(bool isIso) {
  if (!mobjDataImage) return;
  const auto path = chooseFile(false, isIso ? "Burn ISO File" : "Burn IMG File", isIso ? "MyISO.iso" : "MyIMG.img", isIso);
  if (!path) return;
  // The disc may have been changed while the dialog was open, so it is read again before the size
  // is checked against it.
  if (mobjDevice) mobjDevice->RefreshDisc(true);
  // The disc must take the chosen file, whatever the compilation holds.
  if (!CheckWriteDisc(static_cast<double>(QFileInfo(*path).size()))) return;
  startImageFileBurn(*path);
}

void DataBurnerForm::openImgFile() {
  if (!mobjDataImage) return;
  const auto path = chooseFile(false, "Open IMG File", "MyImg.img", false);
  if (!path) return;
  if (!mobjDataImage->OpenImageFile(*path, 0)) critical(kOpenFailed);
  // Runs after a failure too, so the views show whatever the image holds now.
  UpdateImage();
}

void DataBurnerForm::openIsoFile() {
  if (!mobjDataImage) return;
  const auto path = chooseFile(false, "Open ISO File", "MyIso.iso", true);
  if (!path) return;
  // The number at the end tells the ways of opening apart: none for an IMG file, " 1" for an ISO
  // file chosen here and " 11" for one opened by its path.
  if (!mobjDataImage->OpenImageFile(*path, 0)) critical(QString(kOpenFailed) + " 1");
  UpdateImage();
}

void DataBurnerForm::openIsoFilePath(const QString& path) {
  if (!mobjDataImage) return;
  if (!mobjDataImage->OpenImageFile(path, 3)) critical(QString(kOpenFailed) + " 11");
  UpdateImage();
}

void DataBurnerForm::saveImageAsISO() {
  if (!mobjDataImage) return;
  const auto path = chooseFile(true, "Save as ISO File", "MyIso.iso", true);
  if (!path) return;
  dvdenginex::DataDiscImage& image = *mobjDataImage;
  // Typing in the box only renames the root node, so the label has to be copied into the image
  // before it is written.
  if (txtVolIdentifier) image.VolumeInfo().VolumeLabel = txtVolIdentifier->text();
  image.setImageSettingB(1);
  image.setFileSystem(shell().getFileSystemVal());
  image.setAutoVerify(optionSetting("mnuAutoVerify"));
  // Set before the start, so a refused save ends without ejecting the tray.
  mIsSavingIso = true;
  if (!image.SaveIsoFile(*path)) {
    critical("Image Write could not be started.");
    // A refused start ends the same way as a burn, so finishBurn relies on the flag set above to
    // know that this was a save.
    finishBurn();
    return;
  }
  showBurnStatus();
  // Set again so that it holds once the status is showing, whatever that call did to it.
  mIsSavingIso = true;
}

void DataBurnerForm::importSession() {
  if (!tvwFolders || !mImportPreviousSession) return;
  // Imports only into an empty compilation. The root node counts as one item, so a single folder
  // below it makes two and stops the import. The folder count is needed because the list shows
  // just one folder's files.
  if (lvwImageFiles->topLevelItemCount() == 0 && tvwFolders->allItems().size() <= 1) importPreviousSession();
}

void DataBurnerForm::importPreviousSession() {
  if (!mobjDevice || !mobjDataImage) return;
  mobjDevice->RefreshDisc(false);
  // With no disc in the drive the compilation stays as it is.
  if (mobjDevice->MediaInfo().MediaType == dvdenginex::MediaType::None) return;
  if (!mobjDataImage->ImportLastSession(mobjDevice, 0, 0)) return;
  // Setting the box also renames the root node, through txtVolIdentifier_Change.
  if (txtVolIdentifier) txtVolIdentifier->setText(mobjDataImage->VolumeInfo().VolumeLabel);
  if (tvwFolders && tvwFolders->topLevelItemCount() > 0) tvwFolders->topLevelItem(0)->setExpanded(true);
  UpdateImage();
}

void DataBurnerForm::showBootOptions() {
  if (!mobjDataImage) return;
  // The form is loaded by name, so its type is checked: if it is not the boot options dialog,
  // nothing opens.
  if (auto* dialog = dynamic_cast<BootOptionsDialog*>(forms::forms().load(kBootOptionsFormName))) {
    dialog->showBootOptions(mobjDataImage, shell().mainWindow(), mDriveLetter);
  }
}

}  // namespace vantiro::shell
