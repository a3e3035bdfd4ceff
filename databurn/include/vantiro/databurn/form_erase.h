#pragma once

#include "vantiro/shell/detect_os_type.h"
#include "vantiro/shell/project_form.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace vantiro::dvdenginex {
class DVDEngineX;
class DiscDevice;
struct DeviceErrorInfo;
}  // namespace vantiro::dvdenginex

namespace vantiro::databurn {

// The disc eraser ("erase_disc"): quick or full erase of a rewritable CD,
// DVD or Blu-ray disc in the chosen recorder. There is no Cancel: once the
// engine has started an erase, it runs to its end.
class FormErase : public shell::ProjectForm {
  Q_OBJECT
 public:
  // A recorder capability (DiscDevice::SupportsDiscType) and the media type
  // (DiscMediaInfo::MediaType) it erases, asked top to bottom.
  struct ErasablePair {
    long capability;
    long mediaType;
  };
  static const ErasablePair kErasablePairs[5];

  explicit FormErase(shell::ShellApi& shell, QWidget* parent = nullptr);

  // ---- controls ----
  QLabel* VantiroBanner = nullptr;
  QLabel* picDataBurner = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lblRecorder = nullptr;
  QComboBox* cboDevices = nullptr;
  QCheckBox* chkQuikErase = nullptr;
  dvdenginex::DVDEngineX* DVDEngineX1 = nullptr;

  // ---- public members ----
  void burnDisc() override;
  void eject();

  dvdenginex::DiscDevice* device() const { return mobjDevice; }
  // From the engine's acceptance of an erase until its end.
  bool isErasing() const { return mErasing; }

 protected:
  void onLoad() override;
  void onQueryUnload(bool& cancel, forms::UnloadMode mode) override;
  void onUnload(bool& cancel) override;

 private:
  void buildControls();
  bool loadDevices();
  void cboDevices_Click();
  void showBurnStatus();
  void finishErase();
  void onEraseProgress(int status, int percent);
  void onDeviceErrorRaised(const dvdenginex::DeviceErrorInfo& info);

  dvdenginex::DiscDevice* mobjDevice = nullptr;
  bool mErasing = false;
  shell::DetectOsType osType_;
};

}  // namespace vantiro::databurn
