/*
 * Checks a fake control that records what is done to it and answers from a script. Property
 * setters are logged in propertyWrites and method calls in calls, in the order they were made.
 * Answers come from the media map and the answer flags, which a test fills in before the calls
 * that need them. Conversion and preview events are raised through the fire methods, so a test
 * decides when a job reports progress or ends.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "test_media.h"
#include "vantiro/videoedit/fake_video_edit.h"

using vantiro::videoedit::FakeVideoEdit;
using vantiro::videoedit::VideoEdit;

using vantiro::videoedit::testing::ensureApplication;

namespace {

TEST(FakeVideoEdit, RecordsPropertyWritesWithDispidTypeAndValueInOrder) {
  ensureApplication();
  FakeVideoEdit edit;
  // The DVD-NTSC settings of the DVD maker, as it writes them.
  edit.setVideoEditOutputFormat(7);
  edit.setVideoEditFrameRate(29.97);
  edit.setVideoEditOption31(qint16(2));
  edit.setVideoEditOption41(true);
  edit.setVideoEditOption48("44100");
  // Has to stop the test on a mismatch, because the loop below indexes five entries.
  ASSERT_EQ(edit.propertyWrites.size(), 5);
  const struct {
    int dispid;
    const char* name;
    // The type follows the setter's argument: an int is recorded as VT_I4, a qint16 as VT_I2, so 7
    // and qint16(2) differ in type and not just in value.
    const char* type;
    QVariant value;
  } expected[] = {{15, "VideoEditOutputFormat", "VT_I4", 7},
                  {16, "VideoEditFrameRate", "VT_R8", 29.97},
                  {31, "VideoEditOption31", "VT_I2", QVariant::fromValue(qint16(2))},
                  {41, "VideoEditOption41", "VT_BOOL", true},
                  {48, "VideoEditOption48", "VT_BSTR", QString("44100")}};
  for (int i = 0; i < 5; ++i) {
    const auto& write = edit.propertyWrites[i];
    EXPECT_EQ(write.dispid, expected[i].dispid) << i;
    EXPECT_EQ(write.name, QString(expected[i].name)) << i;
    EXPECT_EQ(write.type, QString(expected[i].type)) << i;
    EXPECT_EQ(write.value, expected[i].value) << i;
  }
}

TEST(FakeVideoEdit, AnswersFromItsScriptAndRecordsCalls) {
  ensureApplication();
  FakeVideoEdit edit;
  // Duration, width, height, frame rate and whether there is sound. The last one decides if
  // VideoEditAddAudioClip accepts the file.
  edit.media["/in/a.avi"] = {60.0, 640, 480, 25.0, true};
  edit.media["/in/silent.avi"] = {30.5, 320, 240, 29.97, false};
  edit.convertAnswer = false;
  edit.quickTimeAnswer = false;

  EXPECT_EQ(edit.VideoEditGetDuration("/in/a.avi"), 60.0);
  EXPECT_EQ(edit.VideoEditGetVideoWidth("/in/a.avi"), 640);
  // A path missing from the map yields 0.0 rather than an error.
  EXPECT_EQ(edit.VideoEditGetDuration("/in/unknown.avi"), 0.0);
  edit.VideoEditAddVideoClip("/in/a.avi", 10, 20, 1);
  EXPECT_TRUE(edit.VideoEditAddAudioClip("/in/a.avi", 10, 20));
  EXPECT_FALSE(edit.VideoEditAddAudioClip("/in/silent.avi", 0, 30.5));
  // The range 10 to 20 lasts 10 seconds. Sound and picture lie over each other instead of adding
  // up to 20, and the refused silent clip contributes nothing, or its 30.5 would show.
  EXPECT_DOUBLE_EQ(edit.VideoEditGetTimelineDuration(), 10.0);
  EXPECT_FALSE(edit.VideoEditConvertTimeline("/out/a.mpg"));
  EXPECT_FALSE(edit.VideoEditCanHandleQuickTime());
  edit.VideoEditClearTimeline();
  EXPECT_DOUBLE_EQ(edit.VideoEditGetTimelineDuration(), 0.0);

  // Refused calls and calls answered with false are recorded too.
  EXPECT_EQ(edit.methodNames(),
            QStringList({"VideoEditGetDuration", "VideoEditGetVideoWidth", "VideoEditGetDuration",
                         "VideoEditAddVideoClip", "VideoEditAddAudioClip", "VideoEditAddAudioClip",
                         "VideoEditGetTimelineDuration", "VideoEditConvertTimeline", "VideoEditCanHandleQuickTime",
                         "VideoEditClearTimeline", "VideoEditGetTimelineDuration"}));
  // Index 3 is the first clip call. The integers 10 and 20 arrive as doubles, and the stretch mode
  // keeps its 16-bit type.
  EXPECT_EQ(edit.calls[3].arguments, (QVariantList{"/in/a.avi", 10.0, 20.0, QVariant::fromValue(qint16(1))}));
}

TEST(FakeVideoEdit, RaisesEventsOnlyOnRequest) {
  ensureApplication();
  FakeVideoEdit edit;
  QSignalSpy progress(&edit, &VideoEdit::VideoEditProgress);
  QSignalSpy complete(&edit, &VideoEdit::VideoEditConversionComplete);
  QSignalSpy failed(&edit, &VideoEdit::VideoEditConversionFailed);
  QSignalSpy preview(&edit, &VideoEdit::VideoEditPreviewPosition);
  EXPECT_TRUE(edit.VideoEditConvertTimeline("/out/x.mpg"));
  // Delivers anything queued, so an event raised with a delay would be counted as well.
  QCoreApplication::processEvents();
  EXPECT_EQ(progress.size() + complete.size() + failed.size(), 0);

  edit.fireProgress(1.5, 3.0);
  edit.fireCompletion();
  edit.fireFailure("broken input");
  edit.firePreviewPosition(12.5);
  // The size is asserted first because the next lines read the first entry.
  ASSERT_EQ(progress.size(), 1);
  EXPECT_EQ(progress[0][0].toDouble(), 1.5);
  EXPECT_EQ(progress[0][1].toDouble(), 3.0);
  EXPECT_EQ(complete.size(), 1);
  ASSERT_EQ(failed.size(), 1);
  EXPECT_EQ(failed[0][0].toString(), "broken input");
  ASSERT_EQ(preview.size(), 1);
  EXPECT_EQ(preview[0][0].toDouble(), 12.5);
}

}  // namespace
