#pragma once

#include <functional>

namespace vantiro::core {

// Turns the computer off at the end of a job when the user asked for it.
class PowerOffService {
 public:
  virtual ~PowerOffService() = default;
  // Asks for a normal power-off; true when the request was accepted.
  virtual bool requestPowerOff() = 0;
};

// The system's power-off: logind's PowerOff over the system D-Bus, and
// `systemctl poweroff` when logind does not answer. Always a normal request
// that running sessions and inhibitors may refuse, never a forced one. Does
// nothing at all under CI or the tests (systemActionsSuppressed).
class SystemPowerOff : public PowerOffService {
 public:
  struct Actions {
    std::function<bool()> logind;
    std::function<bool()> systemctl;
  };
  SystemPowerOff();
  explicit SystemPowerOff(Actions actions);  // tests replace the two actions
  bool requestPowerOff() override;

 private:
  Actions actions_;
};

// Records the requests instead of acting.
class RecordingPowerOff : public PowerOffService {
 public:
  bool requestPowerOff() override {
    ++requests;
    return true;
  }
  int requests = 0;
};

// The service the program uses: the installed one, else SystemPowerOff.
PowerOffService& powerOffService();
// Installs a service (not owned; nullptr goes back to the system one) and
// returns the previous installation.
PowerOffService* installPowerOffService(PowerOffService* service);

}  // namespace vantiro::core
