/*
 * Asks the system to power off, first through logind on the system bus and, if that fails, by
 * running systemctl. Both steps can be swapped through Actions, and the whole service through
 * installPowerOffService(), which keeps a bare pointer that must stay valid while installed.
 */
#include "vantiro/core/power_off.h"

#include "vantiro/core/process_runner.h"
#include "vantiro/core/system_actions_guard.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStandardPaths>

namespace vantiro::core {

namespace {

bool askLogind() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return false;
  QDBusInterface manager("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", bus);
  if (!manager.isValid()) return false;
  // interactive = false: no password prompt; policy decides.
  const QDBusReply<void> reply = manager.call("PowerOff", false);
  // A valid reply means the call came back without a D-Bus error, not that the machine is already
  // off.
  return reply.isValid();
}

bool askSystemctl() {
  const QString systemctl = QStandardPaths::findExecutable("systemctl");
  if (systemctl.isEmpty()) return false;
  return runProcessAndWait({systemctl, {"poweroff"}, {}, {}}).exitStatus() == 0;
}

PowerOffService*& installed() {
  static PowerOffService* service = nullptr;
  return service;
}

}  // namespace

SystemPowerOff::SystemPowerOff() : SystemPowerOff(Actions{askLogind, askSystemctl}) {}

SystemPowerOff::SystemPowerOff(Actions actions) : actions_(std::move(actions)) {}

bool SystemPowerOff::requestPowerOff() {
  if (systemActionsSuppressed()) return false;
  // An empty action counts as a failed one, so the next is tried.
  if (actions_.logind && actions_.logind()) return true;
  return actions_.systemctl && actions_.systemctl();
}

PowerOffService& powerOffService() {
  static SystemPowerOff system;
  PowerOffService* service = installed();
  return service ? *service : system;
}

// Returns the former service for the caller to restore; null selects the system one again.
PowerOffService* installPowerOffService(PowerOffService* service) {
  PowerOffService* previous = installed();
  installed() = service;
  return previous;
}

}  // namespace vantiro::core
