// Progress plumbing, the notifier hook and the UTF-16 conversions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_progress.h"
#include "notifier.h"
#include "ostrevane/ostrevane.h"
#include "utf16.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

// Checks three small services that the engine relies on. Progress reports go to a build target
// while a CurrentBuildScope for it is alive, and Recorder keeps what arrives and returns a chosen
// answer. Notify hands its text to the installed callback or else prints it to standard error. The
// UTF-16 conversions are run in both directions and on malformed input.
struct Recorder : BuildProgressTarget {
  struct Report {
    int phase;
    double percent;
    int title;
  };
  std::vector<Report> reports;
  int answer = 0;
  int ReportProgress(int phase, double stepPercent, int titleIndex) override {
    reports.push_back({phase, stepPercent, titleIndex});
    return answer;
  }
};

TEST(EngineBuildProgress, ReportsReachOnlyTheRunningBuild) {
  Recorder build;
  EXPECT_FALSE(CurrentBuildScope::BuildRunning());
  // With no build running the report is dropped and 0 comes back.
  EXPECT_EQ(ReportBuildProgress(kPhaseAnalyzeMovie, 50.0, 0), 0);
  {
    CurrentBuildScope scope(build);
    EXPECT_TRUE(CurrentBuildScope::BuildRunning());
    EXPECT_EQ(ReportBuildProgress(kPhaseAnalyzeMovie, 12.5, 3), 0);
    build.answer = 1;
    // The target's answer is passed back to the reporter unchanged.
    EXPECT_EQ(ReportBuildProgress(kPhaseWriteMovie, 100.0, 3), 1);
  }
  EXPECT_FALSE(CurrentBuildScope::BuildRunning());
  EXPECT_EQ(ReportBuildProgress(kPhaseComplete, 100.0, 0), 0);
  ASSERT_EQ(build.reports.size(), 2u);
  EXPECT_EQ(build.reports[0].phase, 5);
  EXPECT_DOUBLE_EQ(build.reports[0].percent, 12.5);
  EXPECT_EQ(build.reports[0].title, 3);
  EXPECT_EQ(build.reports[1].phase, 6);
}

struct Shown {
  std::vector<std::u16string> texts;
};

void Record(const char16_t* text, void* context) { static_cast<Shown*>(context)->texts.emplace_back(text); }

TEST(EngineNotifier, HookOrStandardError) {
  Shown shown;
  CTolvaringAPI::SetNotifier(Record, &shown);
  Notify(u"Invalid color: [00808080] at [1,2], in file\n/m\u00e4sk.bmp\n");
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0], u"Invalid color: [00808080] at [1,2], in file\n/m\u00e4sk.bmp\n");

  // A null callback switches to standard error even though a context is still given.
  CTolvaringAPI::SetNotifier(nullptr, &shown);
  testing::internal::CaptureStderr();
  Notify(u"to the console \u00e4");
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("to the console \xc3\xa4"), std::string::npos);
  EXPECT_EQ(shown.texts.size(), 1u);
}

TEST(EngineUtf16, Conversions) {
  const struct {
    std::u16string utf16;
    std::string utf8;
  } both[] = {
      {u"", ""},
      {u"/plain/VIDEO_TS", "/plain/VIDEO_TS"},
      {u"\u00e9\u4e2d", "\xc3\xa9\xe4\xb8\xad"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},  // a surrogate pair
  };
  for (const auto& c : both) {
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
  }
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xef\xbf\xbdx");  // lone surrogate
  // The literal is split because \xffb would be read as one longer hex escape.
  EXPECT_EQ(FromUtf8("a\xff" "b"), u"a\uFFFDb");
  EXPECT_EQ(FromUtf8("\xc0\xaf"), u"\uFFFD");  // overlong
  // These are the first two bytes of the three for U+4E2D; the cut sequence gives one replacement
  // character, not one per byte.
  EXPECT_EQ(FromUtf8("\xe4\xb8"), u"\uFFFD");  // cut short
  EXPECT_EQ(FromCaller(nullptr), u"");
  EXPECT_EQ(FromCaller(u"x"), u"x");
}

}  // namespace
}  // namespace ostrevane_test
