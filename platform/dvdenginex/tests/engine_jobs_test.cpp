/*
 * Runs whole jobs (write, save, erase, audio) through an engine on a scripted fake back end and
 * checks the exact events, the requests the back end received and the disc state afterwards. The
 * Jobs fixture prepares two recorders and a data image with two files. A test may set a script
 * first, then starts a job, waits for its end and takes the log, which empties it for the next
 * job. An engine runs one job at a time, so each must end before another can start.
 */
#include "engine_test_support.h"
#include "vantiro/dvdenginex/audio_disc_image.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/fake_engine_backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using namespace vantiro::dvdenginex;
using vantiro::dvdenginex::testing::EventLog;
using vantiro::dvdenginex::testing::waitForJobEnd;

namespace {

// The log of the default write script. The last number on a line is the status: 3 is Writing and 9
// is Complete, the final one. The verify test inserts its own lines just before that last entry.
const QStringList kSuccessfulWrite = {
    "Progress 0 1 0 0",     "Progress 0 1 0 5",     "Progress 25 1 25 3",   "Progress 50 1 50 3",
    "Progress 75 1 75 3",   "Progress 100 1 100 3", "Progress 100 1 100 4", "Progress 100 1 100 6",
    "Progress 100 1 100 9"};

// Creates missing parent folders first, since QFile does not. A failed ASSERT leaves only this
// helper, not the calling test.
void writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

// Builds a PCM wave file in memory with a chosen format, so tests can vary one property at a time.
// The sound is silence. A non-empty listChunk puts another chunk ahead of the sound, which a
// reader has to step over to find "data".
QByteArray wav(quint32 rate, quint16 channels, quint16 bits, quint32 dataBytes, const QByteArray& listChunk = {}) {
  QByteArray out;
  // Wave fields are little-endian whatever the host's byte order.
  auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
  auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
  out.append("RIFF");
  u32(36 + dataBytes);
  out.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  // Bytes per second: 44100 * 2 * 16 / 8 = 176400 for CD sound. The next field, bytes per sample
  // frame, is then 4.
  u32(rate * channels * bits / 8);
  u16(static_cast<quint16>(channels * bits / 8));
  u16(bits);
  if (!listChunk.isEmpty()) {  // a tag chunk before the sound, padded to an even size
    out.append("LIST");
    u32(static_cast<quint32>(listChunk.size()));
    out.append(listChunk);
    // The stored size stays the unpadded one: "odd" is recorded as 3 bytes but takes 4 in the
    // file.
    if (listChunk.size() % 2) out.append('\0');
  }
  out.append("data");
  u32(dataBytes);
  out.append(QByteArray(dataBytes, '\0'));
  return out;
}

// Shared setup for the job tests. Device 0 holds a blank CD-R and device 1 a blank DVD+RW, and the
// image already contains /data with one.txt and two.txt.
class Jobs : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<FakeEngineBackend>();
    // Kept because the engine takes ownership below; the tests steer the back end through this
    // pointer.
    fake = backend.get();
    fake->addDrive(FakeDrive::recorder("D", "FAKE RW", FakeMedium::blank(MediaType::CdR, 359849)));
    fake->addDrive(FakeDrive::recorder("E", "FAKE RW 2", FakeMedium::blank(MediaType::DvdPlusRw, 2295104)));
    engine = std::make_unique<DVDEngineX>(std::move(backend));
    log = std::make_unique<EventLog>(*engine);
    engine->Initialize(false);
    image = engine->CreateDataImage();
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("src/one.txt"), QByteArray(5000, 'a'));
    writeFile(dir.filePath("src/two.txt"), QByteArray(10, 'b'));
    ASSERT_TRUE(image->RootFolder()->AddFolder(dir.filePath("src"), "/data"));
    // Drops whatever setup logged, so a test starts from an empty log.
    log->take();
  }

  QTemporaryDir dir;
  FakeEngineBackend* fake = nullptr;
  std::unique_ptr<DVDEngineX> engine;
  // Declared after the engine it listens to, so it is destroyed before it.
  std::unique_ptr<EventLog> log;
  DataDiscImage* image = nullptr;
};

}  // namespace

TEST_F(Jobs, ASuccessfulWriteStartsAtOnceAndEndsWithOneStatusNine) {
  image->setWriteSpeed(7056);
  image->setFinalize(false);
  image->VolumeInfo().VolumeLabel = "MY DISC";
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  EXPECT_TRUE(engine->isJobRunning());
  EXPECT_TRUE(log->lines.isEmpty());  // no event before the start call has returned
  ASSERT_TRUE(waitForJobEnd(*engine));
  // Once the back end's thread is done, anything it sent late is already queued; processing events
  // then would bring it into the log.
  fake->waitForJobThread();
  QCoreApplication::processEvents();
  EXPECT_EQ(log->take(), kSuccessfulWrite);

  ASSERT_EQ(fake->dataWrites().size(), 1);
  const DataWriteRequest request = fake->dataWrites().first();
  EXPECT_EQ(request.target, DataWriteRequest::Target::Disc);
  EXPECT_EQ(request.device, 0);
  EXPECT_EQ(request.settings.WriteSpeed, 7056);
  EXPECT_EQ(request.settings.VolumeInfo.VolumeLabel, "MY DISC");
  QStringList paths;
  // Adding one folder yields an entry for the folder itself, followed by its files.
  for (const ImageItem& item : request.entries) paths << item.ImagePath;
  EXPECT_EQ(paths, QStringList({"/data", "/data/one.txt", "/data/two.txt"}));

  // The disc now holds a session and has less room.
  DiscDevice* device = engine->Device(0);
  // MediaInfo and FreeBlocks answer from the last refresh, so the disc must be read again to show
  // the write.
  device->RefreshDisc(true);
  EXPECT_EQ(device->MediaInfo().DiscStatus, DiscStatus::Appendable);
  EXPECT_LT(device->FreeBlocks(true), 359849);
}

TEST_F(Jobs, AutoVerifyReportsEachFileBeforeTheEndAndOnlyWhenOn) {
  fake->setVerifyResult("/data/two.txt", VerifyResult::ContentsDiffer);
  image->setAutoVerify(true);
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  QStringList expected = kSuccessfulWrite;
  // Size minus one is the slot before the final status. It is recomputed after every insert, so
  // the four lines keep their order and "Progress 100 1 100 9" stays last.
  expected.insert(expected.size() - 1, "VerifyStarted 2");
  expected.insert(expected.size() - 1, "VerifyItem /data/one.txt 3 1/2");
  expected.insert(expected.size() - 1, "VerifyItem /data/two.txt 2 2/2");
  expected.insert(expected.size() - 1, "VerifyFinished 2 1");
  EXPECT_EQ(log->take(), expected);

  // A script that verifies on its own is still silenced when AutoVerify is off.
  QList<FakeStep> script = FakeScripts::successfulWrite();
  script.insert(1, FakeStep::verifyStarted(1));
  script.insert(2, FakeStep::verifyFinished(1, 1));
  fake->setWriteScript(script);
  image->setAutoVerify(false);
  // The same image can be written again once its previous job has ended.
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_TRUE(log->starting("Verify").isEmpty());
}

TEST_F(Jobs, AFailedWriteReportsTheErrorThenStatusEleven) {
  EngineError error;
  error.Kind = ErrorKind::Device;
  error.Message = "Write failed";
  error.DeviceError.Code = 0x52400;
  fake->setWriteScript(FakeScripts::failedWrite(error));
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  // ErrorOccurred logs the kind and then the message, and Device is kind 1. The final status 11,
  // Failed, repeats the 30 percent reached.
  EXPECT_EQ(log->take(), QStringList({"Progress 0 1 0 0", "Progress 30 1 30 3", "ErrorOccurred 1 Write failed",
                                      "Progress 30 1 30 11"}));
  engine->Device(0)->RefreshDisc(true);
  EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, DiscStatus::Blank);  // nothing written
}

TEST_F(Jobs, FileWarningsWaitForTheFormsAnswer) {
  FileProblemInfo problem;
  problem.Code = 7;
  problem.FilePath = "/src/locked.txt";
  // Both runs below use this script and differ only in the handler's answer. With "continue" the
  // job goes on to 100 and status 9; without it the job ends at 10 with status 11 and the
  // remaining steps are not reported.
  QList<FakeStep> script = {FakeStep::progress(10, ProgressStatus::Writing), FakeStep::fileWarning(problem),
                            FakeStep::progress(100, ProgressStatus::Writing), FakeStep::progress(100, ProgressStatus::Complete)};
  fake->setWriteScript(script);

  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_EQ(log->take(), QStringList({"Progress 10 1 10 3", "FileWarning 7 /src/locked.txt", "Progress 100 1 100 3",
                                      "Progress 100 1 100 9"}));

  log->continueAfterWarning = false;  // a form that does not answer "continue" stops the write
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_EQ(log->take(), QStringList({"Progress 10 1 10 3", "FileWarning 7 /src/locked.txt", "Progress 10 1 10 11"}));
  // The answers are recorded by the back end, so its thread must be finished before they are read.
  fake->waitForJobThread();
  EXPECT_EQ(fake->fileWarningAnswers(), QList<bool>({true, false}));
}

TEST_F(Jobs, AbortEndsARunningWriteWithExactlyOneStatusTen) {
  fake->setWriteScript(FakeScripts::heldWrite());
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  // Waits for both conditions: the fake may already be holding while its events are still queued
  // for this thread. Aborting then would leave it unclear which events came before the abort.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake->isHolding() && log->lines.size() == 2; }));
  image->Abort();
  ASSERT_TRUE(waitForJobEnd(*engine));
  image->Abort();  // too late: nothing runs, nothing happens
  QTest::qWait(50);
  EXPECT_EQ(log->take(), QStringList({"Progress 0 1 0 0", "Progress 40 1 40 3", "Progress 40 1 40 10"}));
  // The second Abort must not reach the back end, so the count stays at 1.
  EXPECT_EQ(fake->abortCalls(), 1);
  engine->Device(0)->RefreshDisc(true);
  EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, DiscStatus::Blank);
}

TEST_F(Jobs, AbortWithNothingRunningRaisesNoEvent) {
  image->Abort();
  AudioDiscImage* audio = engine->CreateAudioImage();
  audio->Abort();
  QTest::qWait(20);
  EXPECT_TRUE(log->lines.isEmpty());
  EXPECT_EQ(fake->abortCalls(), 0);

  // Nor does an Abort from the handler of the final status (the status
  // dialog's unload reaches the form's Cancel at the end of every job).
  QObject::connect(engine.get(), &DVDEngineX::Progress, [&](int, int, int, int status) {
    // By the time the final status is raised the job must no longer count as running, or this
    // Abort would reach the back end. The log was connected first and has recorded the status
    // already.
    if (isFinalStatus(status)) image->Abort();
  });
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  QTest::qWait(20);
  EXPECT_EQ(log->take(), kSuccessfulWrite);
  EXPECT_EQ(fake->abortCalls(), 0);
}

TEST_F(Jobs, AbortOfAnotherImageLeavesTheRunningWriteAlone) {
  DataDiscImage* other = engine->CreateDataImage();
  fake->setWriteScript(FakeScripts::heldWrite());
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake->isHolding(); }));
  // A job belongs to the image that started it, so an Abort from another image is ignored.
  other->Abort();
  // Refused although device 1 is idle: the limit is per engine, not per drive.
  EXPECT_FALSE(other->WriteDisc(engine->Device(1)));  // one job at a time
  EXPECT_FALSE(other->SaveIsoFile(dir.filePath("x.iso")));
  // Lets the held script run on to its normal end, which shows that the foreign Abort had no
  // effect.
  fake->release();
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_EQ(log->take().last(), "Progress 100 1 100 9");
  EXPECT_EQ(fake->abortCalls(), 0);
}

TEST_F(Jobs, ARefusedStartRaisesNothingAndLeavesNoJob) {
  // Makes the back end decline the job. The caller learns this from the return value alone, and
  // the engine must forget the job so that it is free for another.
  fake->setStartResult(false);
  EXPECT_FALSE(image->WriteDisc(engine->Device(0)));
  EXPECT_FALSE(engine->isJobRunning());
  EXPECT_FALSE(image->WriteDisc(nullptr));
  EXPECT_FALSE(image->WriteImageFile(dir.filePath("missing.iso"), engine->Device(0)));
  QTest::qWait(20);
  EXPECT_TRUE(log->lines.isEmpty());
}

TEST_F(Jobs, SavingAndImageFileWritesNameTheirFiles) {
  ASSERT_TRUE(image->SaveIsoFile(dir.filePath("out.iso")));
  ASSERT_TRUE(waitForJobEnd(*engine));
  writeFile(dir.filePath("in.img"), QByteArray(4096, 'i'));
  ASSERT_TRUE(image->WriteImageFile(dir.filePath("in.img"), engine->Device(1)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  const auto writes = fake->dataWrites();
  ASSERT_EQ(writes.size(), 2);
  EXPECT_EQ(writes[0].target, DataWriteRequest::Target::IsoFile);
  EXPECT_EQ(writes[0].path, dir.filePath("out.iso"));
  // Saving to a file uses no drive, so the request carries -1 as its device.
  EXPECT_EQ(writes[0].device, -1);
  EXPECT_EQ(writes[1].target, DataWriteRequest::Target::ImageFileToDisc);
  EXPECT_EQ(writes[1].path, dir.filePath("in.img"));
  EXPECT_EQ(writes[1].device, 1);
  // One completed line for each of the two jobs.
  EXPECT_EQ(log->starting("Progress .* 9").size(), 2);
}

TEST_F(Jobs, EraseReportsItsProgressAndBlanksTheDisc) {
  // Loads a full disc, so that the blank state found after the erase can only come from the erase.
  fake->setMedium(1, FakeMedium::closed(MediaType::DvdPlusRw));
  DiscDevice* device = engine->Device(1);
  ASSERT_TRUE(device->Erase(true, device->EraseArgument()));
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_EQ(log->take(), QStringList({"EraseProgress 0 0", "EraseProgress 1 50", "EraseProgress 1 100",
                                      "EraseProgress 2 100"}));
  ASSERT_EQ(fake->erases().size(), 1);
  EXPECT_TRUE(fake->erases()[0].quick);
  // The value EraseArgument gave for this drive, passed through to the back end unchanged.
  EXPECT_EQ(fake->erases()[0].argument, 1);
  device->RefreshDisc(true);
  EXPECT_EQ(device->MediaInfo().DiscStatus, DiscStatus::Blank);
  EXPECT_TRUE(device->MediaInfo().IsWritable);

  DeviceErrorInfo error;
  error.Code = 3;
  error.ErrorText = "Medium error";
  // Replaces the default erase script. The device error must come before the final status 3, while
  // listeners still regard the job as running.
  fake->setEraseScript(FakeScripts::failedErase(error));
  ASSERT_TRUE(device->Erase(false, 0));
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_EQ(log->take(), QStringList({"EraseProgress 0 0", "DeviceErrorRaised 3 Medium error", "EraseProgress 3 0"}));
}

TEST_F(Jobs, ScriptsWithoutAnEndGetOneAndExtraEndsAreCutOff) {
  // Failed comes before Complete here, so the job ends with status 11 and the last step is cut
  // off.
  fake->setWriteScript({FakeStep::progress(50, ProgressStatus::Writing),
                        FakeStep::trackReading(2, 17, "reading"),
                        FakeStep::progress(100, ProgressStatus::Failed),
                        FakeStep::progress(100, ProgressStatus::Complete)});
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  fake->waitForJobThread();
  QTest::qWait(20);
  EXPECT_EQ(log->take(), QStringList({"Progress 50 1 50 3", "TrackReading 2 17 reading", "Progress 100 1 100 11"}));

  // No final status in this script, so one is supplied: 100 percent with status 9. Without it the
  // wait below would never see the job end.
  fake->setWriteScript({FakeStep::progress(50, ProgressStatus::Writing)});
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_EQ(log->take(), QStringList({"Progress 50 1 50 3", "Progress 100 1 100 9"}));
}

TEST_F(Jobs, AudioTracksNeedCdFormatAndTheirBlocksIncludeThePauses) {
  AudioDiscImage* audio = engine->CreateAudioImage();
  // A CD block holds 2352 bytes of sound and a second has 75 blocks, so this track is exactly 75
  // blocks. In TotalBlocks it counts as 4 * 75 = 300, plus a pause of 150.
  writeFile(dir.filePath("t1.wav"), wav(44100, 2, 16, 2352 * 75));   // one second
  // Ten blocks and one byte, behind a chunk of odd length: finding the sound depends on skipping
  // that chunk's padding byte.
  writeFile(dir.filePath("t2.wav"), wav(44100, 2, 16, 2352 * 10 + 1, "odd"));
  writeFile(dir.filePath("mono.wav"), wav(44100, 1, 16, 4000));
  writeFile(dir.filePath("48k.wav"), wav(48000, 2, 16, 4000));
  writeFile(dir.filePath("fake.wav"), QByteArray("not a wave file"));
  EXPECT_TRUE(audio->AddTrack(dir.filePath("t1.wav"), 0));
  EXPECT_TRUE(audio->AddTrack(dir.filePath("t2.wav"), 0));
  // Each file breaks one condition: channel count, sample rate, wave header, existence. A refused
  // track must add nothing to the total checked below.
  for (const char* bad : {"mono.wav", "48k.wav", "fake.wav", "missing.wav"}) {
    EXPECT_FALSE(audio->AddTrack(dir.filePath(bad), 0)) << bad;
  }
  // Both are under four seconds, the shortest track a CD takes: each counts as four.
  EXPECT_EQ(audio->TotalBlocks(), (300 + 150) + (300 + 150));

  audio->setAudioSettingA(1);
  audio->setWriteMode(WriteMode::DiscAtOnceAudio);
  ASSERT_TRUE(audio->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(waitForJobEnd(*engine));
  EXPECT_EQ(log->take(), kSuccessfulWrite);
  ASSERT_EQ(fake->audioWrites().size(), 1);
  EXPECT_EQ(fake->audioWrites()[0].tracks, QStringList({dir.filePath("t1.wav"), dir.filePath("t2.wav")}));
  // The number behind DiscAtOnceAudio as the back end receives it.
  EXPECT_EQ(fake->audioWrites()[0].settings.WriteMode, 232);
  engine->Device(0)->RefreshDisc(false);
  EXPECT_EQ(engine->Device(0)->MediaInfo().DiscStatus, DiscStatus::Closed);

  audio->Clear();
  EXPECT_EQ(audio->TotalBlocks(), 0);
  // Refused because Clear removed the tracks, although the same image was written a moment ago.
  EXPECT_FALSE(audio->WriteDisc(engine->Device(0)));  // nothing to write
}

TEST_F(Jobs, AudioImagesStopAtNinetyNineTracksAndAtTheDiscsFreeBlocks) {
  AudioDiscImage* audio = engine->CreateAudioImage();
  writeFile(dir.filePath("t.wav"), wav(44100, 2, 16, 2352 * 75));
  // The same file may be added repeatedly; each time counts as a separate track.
  for (int i = 1; i <= 99; ++i) ASSERT_TRUE(audio->AddTrack(dir.filePath("t.wav"), 0)) << i;
  EXPECT_FALSE(audio->AddTrack(dir.filePath("t.wav"), 0)) << "a CD numbers its tracks up to 99";
  EXPECT_EQ(audio->tracks().size(), 99);

  // One four-second track after its pause: 450 blocks.
  audio->Clear();
  ASSERT_TRUE(audio->AddTrack(dir.filePath("t.wav"), 0));
  // One block too few and then an exact fit: the first start is refused, the second accepted. The
  // disc is not refreshed in between, so the decision has to rest on the medium just loaded.
  for (long free : {449L, 450L}) {
    FakeMedium medium = FakeMedium::blank(MediaType::CdR, 1000);
    // Replaces the audio capacity that blank() set, leaving the rest of the medium alone.
    medium.freeAudioBlocks = free;
    fake->setMedium(0, medium);
    EXPECT_EQ(audio->WriteDisc(engine->Device(0)), free >= 450) << free;
    // After a refused start nothing is running, and the wait succeeds at once.
    ASSERT_TRUE(waitForJobEnd(*engine));
  }
  // Only the start with 450 free blocks reached the back end as a write.
  EXPECT_EQ(fake->audioWrites().size(), 1);
}

TEST_F(Jobs, DestroyingTheEngineEndsAHeldJobAndAWaitingQuestion) {
  fake->setWriteScript(FakeScripts::heldWrite());
  ASSERT_TRUE(image->WriteDisc(engine->Device(0)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake->isHolding(); }));
  // The log refers to the engine, so it goes first, as in the fixture's own teardown.
  log.reset();
  // The fake belongs to the engine and dies with it, so the fixture's fake pointer must not be
  // used from here on.
  engine.reset();  // must not hang

  // A back end thread waiting for the answer to a file warning.
  auto backend = std::make_unique<FakeEngineBackend>();
  FakeEngineBackend* second = backend.get();
  second->addDrive(FakeDrive::recorder("D", "X"));
  second->setWriteScript({FakeStep::fileWarning({}), FakeStep::progress(100, ProgressStatus::Complete)});
  auto another = std::make_unique<DVDEngineX>(std::move(backend));
  another->Initialize(false);
  // A data image with nothing added can still be written, unlike an empty audio image.
  ASSERT_TRUE(another->CreateDataImage()->WriteDisc(another->Device(0)));
  // msleep rather than qWait, which would run the event loop and let the question be delivered.
  QThread::msleep(20);  // the question is asked, and nobody runs the event loop
  // Teardown must release the waiting thread before joining it; otherwise each side would wait for
  // the other and the test would hang.
  another.reset();
  SUCCEED();
}
