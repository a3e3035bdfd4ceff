// BuildDVDImage's answers, as one table over the scripted engine.
#include <QSignalSpy>
#include <functional>

#include "build_result.h"
#include "control_fixture.h"

namespace {

struct BuildCase {
  const char* name;
  // Runs on a control already made by SetUp, and before the event spies exist, so its own calls
  // are not counted.
  std::function<void(ControlTest&)> arrange;
  int expected;
};

// gtest finds this by argument lookup and prints the case's name. Without it a failure would show
// the raw bytes of the struct.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class MorvecastBuildCodesTest : public ControlTest, public ::testing::WithParamInterface<BuildCase> {};

// Two titles with an output folder: the state every case starts from.
void twoTitles(ControlTest& t, QString* first = nullptr) {
  const QString a = t.dir_.filePath("a.mpg");
  // The temporary QFile creates an empty file and closes it at the end of the statement. The file
  // has to exist by the time its path goes to AddTitle.
  QFile(a).open(QIODevice::WriteOnly);
  QFile(t.dir_.filePath("b.mpg")).open(QIODevice::WriteOnly);
  t.control_->AddTitle(a);
  t.control_->AddTitle(t.dir_.filePath("b.mpg"));
  t.outputFolder();
  t.control_->setOutputDir(t.dir_.filePath("out"));
  if (first) *first = a;
}

const BuildCase kCases[] = {
    {"NoTitle", [](ControlTest& t) { t.outputFolder(); t.control_->setOutputDir(t.dir_.filePath("out")); },
     -2},
    {"RecordsForMissingTitle",
     [](ControlTest& t) {
       twoTitles(t);
       t.control_->AddTitleChapter(3, 0.0f);
       t.control_->AddTitleChapter(3, 10.0f);
     },
     -3},
    {"SingleRecordForMissingTitleIgnored",
     [](ControlTest& t) {
       twoTitles(t);
       // One record for the missing title 3 does not stop the build, while the two records of the
       // case above give -3.
       t.control_->AddTitleChapter(3, 10.0f);
     },
     1},
    {"MovieDeletedAfterAddTitle",
     [](ControlTest& t) {
       QString first;
       twoTitles(t, &first);
       // The file goes away only after AddTitle has taken it, so the loss is met during the build,
       // which answers -4.
       QFile::remove(first);
       t.control_->AddTitleChapter(1, 0.0f);
       t.control_->AddTitleChapter(1, 10.0f);
     },
     -4},
    {"RecordsCloserThanTwoSeconds",
     [](ControlTest& t) {
       twoTitles(t);
       t.control_->AddTitleChapter(1, 0.0f);
       // The gap is 1.5 - 0.0 = 1.5 seconds, below the two-second minimum.
       t.control_->AddTitleChapter(1, 1.5f);
     },
     -6},
    {"RecordsExactlyTwoSecondsApart",
     [](ControlTest& t) {
       twoTitles(t);
       t.control_->AddTitleChapter(1, 0.0f);
       // The boundary itself: a gap of exactly 2.0 seconds is accepted.
       t.control_->AddTitleChapter(1, 2.0f);
     },
     1},
    {"HundredRecords",
     [](ControlTest& t) {
       twoTitles(t);
       // Starts run 0, 3, 6 up to 297. The three-second gap keeps the spacing rule out of the way,
       // so only the count of 100 can cause the refusal.
       for (int i = 0; i < 100; ++i) t.control_->AddTitleChapter(1, 3.0f * i);
     },
     -2021},
    {"NinetyNineRecords",
     [](ControlTest& t) {
       twoTitles(t);
       // One record fewer, with the last start at 294 seconds, is still accepted.
       for (int i = 0; i < 99; ++i) t.control_->AddTitleChapter(1, 3.0f * i);
     },
     1},
    {"NoOutputFolder",
     [](ControlTest& t) {
       twoTitles(t);
       // ClearAll forgets the output folder along with the titles. A title is then added again, as
       // an empty title list would answer -2 before the folder mattered.
       t.control_->ClearAll();
       t.control_->AddTitle(t.dir_.filePath("b.mpg"));
     },
     -1},
};

TEST_P(MorvecastBuildCodesTest, Answer) {
  GetParam().arrange(*this);
  QSignalSpy completed(control_.get(), &CmorvecastCtrl::OnCompleted);
  QSignalSpy progress(control_.get(), &CmorvecastCtrl::TotalProcessing);
  EXPECT_EQ(build(), GetParam().expected);
  // Completion is tied to the answer 1: it fires once then and not at all for the other answers.
  EXPECT_EQ(completed.size(), GetParam().expected == 1 ? 1 : 0);
  // Refusals before the engine's Build fire nothing; a -2021 writes nothing.
  if (GetParam().expected < -1) {
    // An answer of -1 is left out of this check because it can also come from the engine's Build
    // failing, after progress has been reported.
    EXPECT_EQ(progress.size(), 0);
    EXPECT_EQ(engine_->buildCalls, 0);
  }
  // The current control is set only while a build runs, so it must be null again after refusals as
  // well as after success.
  EXPECT_EQ(CmorvecastCtrl::currentControl(), nullptr);
}

// gtest needs unique names of letters, digits and underscores here, so each case name must be a
// plain identifier.
INSTANTIATE_TEST_SUITE_P(Scripted, MorvecastBuildCodesTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MorvecastBuildResult, SetTitleRefusalsMapToTheControlsCodes) {
  // Each pair is the engine's code and the control's answer. The last three pass through
  // unchanged, which shows that codes without a mapping are kept.
  const std::pair<int, int> cases[] = {{-2011, -3}, {-4003, -4}, {-2008, -5}, {-2009, -6},
                                       {-2006, -7}, {-2021, -2021}, {-3, -3}, {-4002, -4002}};
  for (const auto& [engine, control] : cases) EXPECT_EQ(morvecast::buildResultOfSetTitle(engine), control) << engine;
}

}  // namespace
