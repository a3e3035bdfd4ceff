/*
 * Checks how an engine turns its back end's drives into device objects and what those report about
 * the drive and its disc. A test wraps a FakeEngineBackend in an engine, calls Initialize to fill
 * the device list, then picks devices by zero-based index. Disc facts are a snapshot taken by
 * RefreshDisc, so swapping the fake's medium shows up only after another refresh.
 */
#include "engine_test_support.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/fake_engine_backend.h"

using namespace vantiro::dvdenginex;

namespace {

// The order matters: the tests rely on index 0 being the read-only drive and index 1 the recorder.
// The 2295104 blocks given here come back from FreeBlocks.
std::unique_ptr<FakeEngineBackend> twoDrives() {
  auto fake = std::make_unique<FakeEngineBackend>();
  fake->addDrive(FakeDrive::reader("D", "FAKE DVD-ROM", FakeMedium::closed(MediaType::CdR)));
  fake->addDrive(FakeDrive::recorder("E", "FAKE DVD+-RW", FakeMedium::blank(MediaType::DvdPlusRw, 2295104)));
  return fake;
}

}  // namespace

TEST(Devices, InitializeListsTheBackEndsDrives) {
  DVDEngineX engine(twoDrives());
  EXPECT_EQ(engine.DeviceCount(), 0);  // nothing before Initialize
  EXPECT_TRUE(engine.Initialize(false));
  ASSERT_EQ(engine.DeviceCount(), 2);
  // Valid indexes are 0 and 1, so these two probe just outside either end; callers get null there.
  EXPECT_EQ(engine.Device(-1), nullptr);
  EXPECT_EQ(engine.Device(2), nullptr);

  DiscDevice* reader = engine.Device(0);
  DiscDevice* recorder = engine.Device(1);
  EXPECT_FALSE(reader->IsWriter());
  EXPECT_FALSE(reader->IsAudioWriter());
  EXPECT_TRUE(recorder->IsWriter());
  EXPECT_TRUE(recorder->IsAudioWriter());
  EXPECT_EQ(recorder->DisplayName(), "E: FAKE DVD+-RW");
  EXPECT_EQ(recorder->DisplayName().left(1), recorder->DriveLetter());
  EXPECT_TRUE(recorder->SupportsDiscType(DiscType::OptionalWriteFeature));
  EXPECT_FALSE(recorder->SupportsDiscType(DiscType::BdR));
  EXPECT_FALSE(reader->SupportsDiscType(DiscType::OptionalWriteFeature));
}

TEST(Devices, SpeedsAndFactorsFollowTheLoadedMedium) {
  DVDEngineX engine(twoDrives());
  engine.Initialize(false);
  DiscDevice* recorder = engine.Device(1);
  ASSERT_EQ(recorder->WriteSpeedCount(), 3);
  EXPECT_EQ(recorder->WriteSpeed(0), 7056);
  // Three speeds occupy indexes 0 to 2; one past the end yields 0.
  EXPECT_EQ(recorder->WriteSpeed(3), 0);
  // The factor depends on the medium: for a DVD one unit is 1385, and 5540 / 1385 = 4.
  EXPECT_NEAR(recorder->SpeedFactor(5540), 4.0, 1e-9);  // a DVD is loaded
  EXPECT_EQ(engine.Device(0)->WriteSpeedCount(), 0);
}

TEST(Devices, MediaInfoAndFreeBlocksReportTheLastRefresh) {
  auto fake = twoDrives();
  // Taken before the move, because fake is empty afterwards. The engine owns the back end, so this
  // pointer is good only while the engine lives.
  FakeEngineBackend* backend = fake.get();
  DVDEngineX engine(std::move(fake));
  engine.Initialize(false);
  DiscDevice* recorder = engine.Device(1);

  recorder->RefreshDisc(true);
  DiscMediaInfo info = recorder->MediaInfo();
  EXPECT_EQ(info.MediaType, MediaType::DvdPlusRw);
  EXPECT_TRUE(info.IsWritable);
  EXPECT_TRUE(info.IsRewritable);
  EXPECT_EQ(info.DiscStatus, DiscStatus::Blank);
  EXPECT_EQ(recorder->FreeBlocks(true), 2295104);
  EXPECT_EQ(recorder->FreeBlocks(false), 0);  // no audio on a DVD

  backend->setMedium(1, FakeMedium::none());
  EXPECT_EQ(recorder->MediaInfo().MediaType, MediaType::DvdPlusRw);  // not yet re-read
  EXPECT_FALSE(recorder->RefreshDisc(true));
  EXPECT_EQ(recorder->MediaInfo().MediaType, MediaType::None);
  EXPECT_EQ(recorder->FreeBlocks(true), 0);

  DiscDevice* reader = engine.Device(0);
  reader->RefreshDisc(false);
  EXPECT_EQ(reader->MediaInfo().DiscStatus, DiscStatus::Closed);
  EXPECT_FALSE(reader->MediaInfo().IsWritable);
  EXPECT_EQ(reader->FreeBlocks(true), 0);

  recorder->Eject();
  // The fake logs ejects by device index, so 1 is the recorder.
  EXPECT_EQ(backend->ejects(), QList<int>({1}));
}

TEST(Devices, ASecondInitializeLeavesEarlierDevicesUsable) {
  DVDEngineX engine(twoDrives());
  engine.Initialize(false);
  // Held across the second Initialize, which must list two drives again, not four, without
  // destroying the objects it handed out before.
  DiscDevice* kept = engine.Device(1);
  engine.Initialize(false);
  EXPECT_EQ(engine.DeviceCount(), 2);
  EXPECT_EQ(kept->DisplayName(), "E: FAKE DVD+-RW");  // still a live object
  kept->RefreshDisc(true);
  EXPECT_EQ(kept->MediaInfo().MediaType, MediaType::DvdPlusRw);
}

TEST(Devices, InitializeReportsTheBackEndsAnswer) {
  auto fake = std::make_unique<FakeEngineBackend>();
  fake->setInitializeResult(false);
  DVDEngineX engine(std::move(fake));
  EXPECT_FALSE(engine.Initialize(false));
  EXPECT_EQ(engine.DeviceCount(), 0);
}

TEST(Devices, TheInstalledFactoryDecidesTheBackEndOfNewEngines) {
  {
    // The inner braces limit how long this factory is installed. The engine is declared after it
    // and so is destroyed first.
    ScopedFakeEngineFactory factory([](FakeEngineBackend& fake) { fake.addDrive(FakeDrive::recorder("D", "X")); });
    DVDEngineX engine;
    EXPECT_EQ(factory.last(), &engine.backend());
    engine.Initialize(false);
    EXPECT_EQ(engine.DeviceCount(), 1);
    EXPECT_EQ(factory.last()->initializeCalls(), 1);
  }
  DVDEngineX engine;  // the default until a real back end is installed: no drives
  EXPECT_TRUE(engine.Initialize(false));
  EXPECT_EQ(engine.DeviceCount(), 0);
  EXPECT_FALSE(engine.CreateDataImage()->WriteDisc(nullptr));
}
