/*
 * Pins down the property store behind the editor's setters, using the fake editor so that no media
 * is needed. A property can be reached by number, by name or by its own setter, and all of these
 * must agree on one table. Values keep the type they were written with, and a refused write leaves
 * no trace.
 */
#include <gtest/gtest.h>


#include "test_media.h"
#include "vantiro/videoedit/fake_video_edit.h"

using vantiro::videoedit::FakeVideoEdit;
using vantiro::videoedit::VideoEdit;
using vantiro::videoedit::VideoEditProperty;

using vantiro::videoedit::testing::ensureApplication;

namespace {

TEST(VideoEditProperties, NamesAndDispidsMatchTheBindingTable) {
  const std::pair<int, const char*> table[] = {
      {2, "VideoEditOption2"},        {11, "VideoEditOutputHeight"}, {12, "VideoEditOutputWidth"},
      {15, "VideoEditOutputFormat"},  {16, "VideoEditFrameRate"},    {17, "VideoEditAudioBitRate"},
      {21, "VideoEditAudioSampleRate"}, {32, "VideoEditVideoBitRate"}, {34, "VideoEditGifHeight"},
      {38, "VideoEditGifWidth"},      {49, "VideoEditOption49"}};
  // Both directions are checked for each row, so a number and its name cannot drift apart.
  for (const auto& [dispid, name] : table) {
    EXPECT_EQ(VideoEdit::propertyName(dispid), QString::fromLatin1(name));
    EXPECT_EQ(VideoEdit::propertyDispid(QString::fromLatin1(name)), dispid);
  }
  // 14 is a gap in the numbering: its name is empty, and the matching made-up name gives -1.
  EXPECT_EQ(VideoEdit::propertyName(14), QString());
  EXPECT_EQ(VideoEdit::propertyDispid("VideoEditOption14"), -1);
}

TEST(VideoEditProperties, KeepsTheValueAndTypeOfTheLastWrite) {
  ensureApplication();
  FakeVideoEdit edit;
  edit.setVideoEditFrameRate(29.97);
  EXPECT_EQ(edit.propertyValue(VideoEditProperty::VideoEditFrameRate).metaType().id(), QMetaType::Double);
  // Writing a 16-bit 25 over the double 29.97 must change the stored type too; a store that
  // converted to one numeric type would fail here.
  edit.setVideoEditFrameRate(qint16(25));
  EXPECT_EQ(edit.propertyValue(VideoEditProperty::VideoEditFrameRate).metaType().id(), QMetaType::Short);
  EXPECT_EQ(edit.propertyValue(VideoEditProperty::VideoEditFrameRate).toInt(), 25);
  EXPECT_TRUE(edit.putPropertyByName("VideoEditOption28", QString("44100")));
  EXPECT_EQ(edit.propertyValue(VideoEditProperty::VideoEditOption28).toString(), "44100");
  EXPECT_FALSE(edit.hasProperty(VideoEditProperty::VideoEditOption2));
}

TEST(VideoEditProperties, RefusesUnknownDispidsAndNonAutomationTypes) {
  ensureApplication();
  FakeVideoEdit edit;
  EXPECT_FALSE(edit.putProperty(14, 1));
  EXPECT_FALSE(edit.putPropertyByName("VideoEditNoSuchThing", 1));
  // 15 is a known number, so the refusal here comes from the value's type; the 64-bit 7 is refused
  // although it would fit a smaller integer.
  EXPECT_FALSE(edit.putProperty(15, QVariant(QStringList{"7"})));
  EXPECT_FALSE(edit.putProperty(15, QVariant(qint64(7))));
  EXPECT_TRUE(edit.propertyWrites.isEmpty());
}

}  // namespace
