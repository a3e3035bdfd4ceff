// The scripted fake as the form tests and the audio CD forms rely on it.
#include "vantiro/nctaudiofile/fake_audio_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantiro::nctaudiofile {
namespace {

TEST(FakeAudioFileTest, ScriptedSourceGivesItsBlocksRunsTheHookAndRecordsEveryCall) {
  FakeAudioComponent fake;
  FakeSource source;
  source.blocks = {6, 2};
  source.bytesPerFrame = 4;
  fake.sources["/in/a.mp3"] = source;
  QList<int> hooked;
  fake.afterBlock = [&](const QString& path, int block) {
    EXPECT_EQ(path, "/in/a.mp3");
    hooked << block;
  };
  ScopedFakeAudioComponent installed(fake);
  auto reader = AudioFile::create();
  reader->OpenRead("/in/a.mp3", 0, 1);
  EXPECT_EQ(reader->BytesPerFrame(), 4);
  EXPECT_EQ(reader->ReadData(120).size(), 6);
  EXPECT_EQ(reader->ReadData(120).size(), 2);
  EXPECT_TRUE(reader->ReadData(120).isEmpty());
  reader->Close();
  // Three reads are recorded below, but the hook ran only for the two that gave data, numbered
  // from 0.
  EXPECT_EQ(hooked, QList<int>({0, 1}));
  EXPECT_EQ(fake.calls, QStringList({"OpenRead(/in/a.mp3,0,1)", "ReadData(120)", "ReadData(120)", "ReadData(120)", "Close()"}));
  EXPECT_EQ(fake.objectsCreated, 1);
}

TEST(FakeAudioFileTest, FailuresAreScriptedBothWays) {
  FakeAudioComponent fake;
  FakeSource negative;
  negative.open = FakeResult::NegativeStatus;
  fake.sources["/neg.wav"] = negative;
  fake.outputs["/out/bad.mp3"].create = FakeResult::Throws;
  ScopedFakeAudioComponent installed(fake);
  auto file = AudioFile::create();
  EXPECT_THROW(file->OpenRead("/unknown.wav", 0, 1), AudioFileError) << "unscripted paths cannot be read";
  EXPECT_LT(file->LastStatus(), 0);
  // NegativeStatus is the failure without an exception: the call returns normally and only
  // LastStatus() tells, so code under test has to check both.
  EXPECT_NO_THROW(file->OpenRead("/neg.wav", 0, 1));
  EXPECT_LT(file->LastStatus(), 0);
  EXPECT_THROW(file->Create("/out/bad.mp3", 0), AudioFileError);
  EXPECT_LT(file->LastStatus(), 0);
  auto tags = AudioTagInfo::create();
  EXPECT_THROW(tags->ReadTags("/unknown.wav"), AudioFileError);
}

TEST(FakeAudioFileTest, OutputAppearsOnCloseOnlyAndTagsAreKeptPerPath) {
  QTemporaryDir dir;
  const QString closed = dir.filePath("closed.wav");
  const QString dropped = dir.filePath("dropped.wav");
  FakeAudioComponent fake;
  ScopedFakeAudioComponent installed(fake);
  auto writer = AudioFile::create();
  writer->Create(closed, 0);
  writer->WriteData("abcd");
  EXPECT_FALSE(QFile::exists(closed));
  writer->Close();
  QFile out(closed);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "abcd");
  // The same writer takes a new output after Close().
  writer->Create(dropped, 0);
  writer->WriteData("efgh");
  writer->Discard();
  EXPECT_FALSE(QFile::exists(dropped));
  // Both outputs keep an entry; the flag tells the closed one from the discarded one.
  EXPECT_TRUE(fake.closed.at(closed));
  EXPECT_FALSE(fake.closed.at(dropped));

  auto tags = AudioTagInfo::create();
  tags->setTitle("T");
  tags->WriteTags(closed);
  EXPECT_EQ(fake.writtenTags.at(closed).Title, "T");
}

}  // namespace
}  // namespace vantiro::nctaudiofile
