// Progress and completion events of BuildDVDImage, fired inside the call.
#include <QSignalSpy>

#include "control_fixture.h"

namespace {

class MorvecastEventsTest : public ControlTest {
 public:
  void SetUp() override {
    // Must run first, as it makes the control and the temporary folder used below.
    ControlTest::SetUp();
    ASSERT_TRUE(control_->AddTitle(file("a.mpg")));
    ASSERT_TRUE(control_->AddTitle(file("b.mpg")));
    control_->setOutputDir(outputFolder());
  }
};

TEST_F(MorvecastEventsTest, EventsArriveInsideTheCallInOrder) {
  // Each pair holds the overall percent and then the step percent, the reverse of the event's
  // order: {30.0, 0.0} arrives as current 0.0 and overall 30.0.
  engine_->progress = {{0.0, 0.0}, {5.0, 100.0}, {30.0, 0.0}, {54.5, 0.0}, {99.5, 50.0}, {100.0, 100.0}};
  QList<std::pair<double, double>> seen;
  int completed = 0;
  bool returned = false;
  // The lambda runs directly inside the signal, on the building thread. An event delivered after
  // the call would find returned already true and fail.
  QObject::connect(control_.get(), &CmorvecastCtrl::TotalProcessing, [&](double current, double overall) {
    EXPECT_FALSE(returned);
    EXPECT_EQ(CmorvecastCtrl::currentControl(), control_.get());
    seen.append({current, overall});
  });
  QObject::connect(control_.get(), &CmorvecastCtrl::OnCompleted, [&] {
    EXPECT_FALSE(returned);
    ++completed;
  });
  const int result = build();
  returned = true;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(completed, 1);
  // iCurrentPos is the step percent, iOverallPos the overall one.
  ASSERT_EQ(seen.size(), 6);
  EXPECT_EQ(seen[2], (std::pair<double, double>{0.0, 30.0}));
  // Only the overall percent has to keep rising. The step percent starts again with each step,
  // here falling from 100 to 0 between the second and third events.
  for (qsizetype i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].second, seen[i - 1].second);
  EXPECT_EQ(CmorvecastCtrl::currentControl(), nullptr);
}

TEST_F(MorvecastEventsTest, EngineFailureFiresNoCompletion) {
  engine_->buildAnswer = -4010;
  QSignalSpy completed(control_.get(), &CmorvecastCtrl::OnCompleted);
  // The engine's own code does not reach the caller: -4010 from Build becomes -1.
  EXPECT_EQ(build(), -1);
  EXPECT_EQ(completed.size(), 0);
  EXPECT_EQ(CmorvecastCtrl::currentControl(), nullptr);
}

TEST_F(MorvecastEventsTest, NoTitleFiresNothing) {
  // This drops the titles and the output folder that SetUp gave. The answer is still -2 and not
  // -1, so the missing title is found first.
  control_->ClearAll();
  QSignalSpy completed(control_.get(), &CmorvecastCtrl::OnCompleted);
  QSignalSpy progress(control_.get(), &CmorvecastCtrl::TotalProcessing);
  EXPECT_EQ(build(), -2);
  EXPECT_EQ(completed.size() + progress.size(), 0);
}

}  // namespace
