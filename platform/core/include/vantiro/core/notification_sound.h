#pragma once

namespace vantiro::core {

// The short sound at the end of a job.
class NotificationSound {
 public:
  virtual ~NotificationSound() = default;
  virtual void play() = 0;  // returns at once; the sound plays on its own
};

// Plays the desktop's "complete" event sound through the desktop sound
// service (canberra-gtk-play, else paplay with the freedesktop sound theme)
// when one is present, and is silent otherwise, under CI and under the tests.
class DesktopNotificationSound : public NotificationSound {
 public:
  void play() override;
};

class RecordingNotificationSound : public NotificationSound {
 public:
  void play() override { ++plays; }
  int plays = 0;
};

NotificationSound& notificationSound();
// Installs a service (not owned; nullptr restores the desktop one); returns the previous one.
NotificationSound* installNotificationSound(NotificationSound* sound);

}  // namespace vantiro::core
