/*
 * Plays a completion sound by starting a separate player program, canberra-gtk-play if found and
 * otherwise paplay with a theme file. Callers reach it through notificationSound(), which prefers
 * an installed replacement. That is held as a bare pointer, so it must stay alive while installed.
 */
#include "vantiro/core/notification_sound.h"

#include "vantiro/core/system_actions_guard.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace vantiro::core {

namespace {

NotificationSound*& installed() {
  static NotificationSound* sound = nullptr;
  return sound;
}

// A set PULSE_SERVER is enough by itself; otherwise a PulseAudio or PipeWire socket must exist in
// the runtime folder.
bool soundServerReachable() {
  if (qEnvironmentVariableIsSet("PULSE_SERVER")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() &&
         (QFile::exists(runtime + "/pulse/native") || QFile::exists(runtime + "/pipewire-0"));
}

}  // namespace

void DesktopNotificationSound::play() {
  if (systemActionsSuppressed() || !soundServerReachable()) return;
  const QString canberra = QStandardPaths::findExecutable("canberra-gtk-play");
  if (!canberra.isEmpty()) {
    QProcess::startDetached(canberra, {"-i", "complete", "-d", "VantiroVideoConverter"});
    return;
  }
  const QString paplay = QStandardPaths::findExecutable("paplay");
  const QString themeSound = "/usr/share/sounds/freedesktop/stereo/complete.oga";
  if (!paplay.isEmpty() && QFile::exists(themeSound)) QProcess::startDetached(paplay, {themeSound});
}

NotificationSound& notificationSound() {
  static DesktopNotificationSound desktop;
  NotificationSound* sound = installed();
  return sound ? *sound : desktop;
}

// Returns the former replacement so the caller can put it back; null brings back the desktop
// sound.
NotificationSound* installNotificationSound(NotificationSound* sound) {
  NotificationSound* previous = installed();
  installed() = sound;
  return previous;
}

}  // namespace vantiro::core
