/*
 * Checks that the services which act on the machine (power off, notification sound, URL opening)
 * hold back under CI or the test sandbox, and that fakes can take their place. ScopedEnv sets up
 * the environment a test needs, and CountingActions shows which shutdown route was taken. The
 * installed services are global to the process, so a test that swaps one in puts the previous one
 * back.
 */
#include "vantiro/core/notification_sound.h"
#include "vantiro/core/power_off.h"
#include "vantiro/core/system_actions_guard.h"
#include "vantiro/core/url_opener.h"

#include <gtest/gtest.h>

using namespace vantiro::core;

namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedEnv {
 public:
  // Both old values are read before the body changes the variable. A null value removes the
  // variable, while an empty string still sets it.
  ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)),
                                                   old_(qgetenv(name)) {
    if (value) qputenv(name, value); else qunsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) qputenv(name_, old_); else qunsetenv(name_);
  }
 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  bool had_;
  QByteArray old_;
};

struct CountingActions {
  int logind = 0;
  int systemctl = 0;
  SystemPowerOff::Actions actions(bool logindAnswers) {
    // The lambdas capture this, so the CountingActions object has to outlive the service that
    // holds them.
    return {[this, logindAnswers] { ++logind; return logindAnswers; }, [this] { ++systemctl; return true; }};
  }
};

}  // namespace

TEST(PowerOff, TheHarnessMarksEveryTestRunAsSuppressed) {
  // The test helper sets VANTIRO_TEST_SANDBOX, so nothing below can act.
  EXPECT_TRUE(systemActionsSuppressed());
}

TEST(PowerOff, NeverActsUnderCiOrTheTests) {
  struct Case { const char* ci; const char* sandbox; };
  // Either variable is enough on its own, and the second row shows that CI counts even when set
  // but empty.
  const Case cases[] = {{"true", nullptr}, {"", nullptr}, {nullptr, "/tmp/sandbox"}, {"1", "/tmp/sandbox"}};
  for (const auto& c : cases) {
    ScopedEnv ci("CI", c.ci);
    ScopedEnv sandbox("VANTIRO_TEST_SANDBOX", c.sandbox);
    CountingActions counts;
    // Logind would answer true here, so the false below can only come from the suppression.
    SystemPowerOff service(counts.actions(true));
    EXPECT_FALSE(service.requestPowerOff());
    EXPECT_EQ(counts.logind + counts.systemctl, 0);
  }
}

TEST(PowerOff, AsksLogindFirstAndSystemctlOnlyWhenLogindFails) {
  ScopedEnv ci("CI", nullptr);
  // Both variables have to go, as either would suppress the request. The counting lambdas stand in
  // for the real shutdown calls.
  ScopedEnv sandbox("VANTIRO_TEST_SANDBOX", nullptr);
  {
    CountingActions counts;
    SystemPowerOff service(counts.actions(true));
    EXPECT_TRUE(service.requestPowerOff());
    EXPECT_EQ(counts.logind, 1);
    EXPECT_EQ(counts.systemctl, 0);
  }
  {
    CountingActions counts;
    SystemPowerOff service(counts.actions(false));
    EXPECT_TRUE(service.requestPowerOff());
    EXPECT_EQ(counts.logind, 1);
    EXPECT_EQ(counts.systemctl, 1);
  }
}

TEST(PowerOff, TheInstalledFakeIsCalledInsteadOfTheSystem) {
  RecordingPowerOff fake;
  PowerOffService* previous = installPowerOffService(&fake);
  EXPECT_TRUE(powerOffService().requestPowerOff());
  EXPECT_EQ(fake.requests, 1);
  // The fake is a local object, so it must be uninstalled before the test returns.
  installPowerOffService(previous);
  EXPECT_NE(&powerOffService(), &fake);
  EXPECT_NE(dynamic_cast<SystemPowerOff*>(&powerOffService()), nullptr);
}

TEST(DesktopServices, FakesReplaceSoundAndUrlOpening) {
  RecordingNotificationSound sound;
  RecordingUrlOpener opener;
  NotificationSound* previousSound = installNotificationSound(&sound);
  UrlOpener* previousOpener = installUrlOpener(&opener);
  notificationSound().play();
  EXPECT_TRUE(urlOpener().openUrl(QUrl("https://example.org/help")));
  EXPECT_EQ(sound.plays, 1);
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(opener.opened[0].toString(), "https://example.org/help");
  installNotificationSound(previousSound);
  installUrlOpener(previousOpener);
  EXPECT_NE(dynamic_cast<DesktopNotificationSound*>(&notificationSound()), nullptr);
  EXPECT_NE(dynamic_cast<DesktopUrlOpener*>(&urlOpener()), nullptr);
}

TEST(DesktopServices, DesktopVersionsStayQuietUnderCi) {
  ScopedEnv ci("CI", "true");
  DesktopUrlOpener opener;
  EXPECT_FALSE(opener.openUrl(QUrl("https://example.org/")));
  DesktopNotificationSound().play();  // silent: nothing to observe but that it returns
}
