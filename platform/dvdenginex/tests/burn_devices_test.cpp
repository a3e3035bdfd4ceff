// The libburn back end's drives: what DVDEngineX lists of the registry's
// virtual drives and the media they hold.
#include "burn_backend_support.h"

namespace vantiro::dvdenginex {
namespace {

using testing::BurnEngineTest;

using BurnDevices = BurnEngineTest;

// One specification string describes three drives, separated by semicolons; they come out in that
// order as D, E and F. A name= option replaces the generated drive name but not the letter.
TEST_F(BurnDevices, ListsTheRegistryDrivesByLetterWithTheirMediumAndSpeeds) {
  start(QString("stdio:%1,media=cd-rw,speeds=4234/7056;"
                "stdio:%2,media=dvd+rw,writer=no,name=Reader;"
                "cuebin:%3,media=cd-r")
            .arg(path("cd.iso"), path("dvd.iso"), path("audio")));
  ASSERT_EQ(engine->DeviceCount(), 3);
  DiscDevice* cd = engine->Device(0);
  DiscDevice* reader = engine->Device(1);
  DiscDevice* cuebin = engine->Device(2);

  EXPECT_EQ(cd->DisplayName(), "D: Virtual CD-RW Recorder");
  EXPECT_EQ(reader->DisplayName(), "E: Reader");
  EXPECT_EQ(cuebin->DriveLetter(), "F");
  EXPECT_TRUE(cd->IsWriter());
  EXPECT_FALSE(cd->IsAudioWriter());  // a file drive takes no audio
  EXPECT_FALSE(reader->IsWriter());
  // Audio support is separate from IsWriter: the CUE/BIN recorder takes audio only, so it reports
  // no as a writer and yes as an audio writer.
  EXPECT_FALSE(cuebin->IsWriter());
  EXPECT_TRUE(cuebin->IsAudioWriter());

  // The types belong to the drive, not to the disc in it: cd holds a CD-RW yet lists DVD and BD
  // types, while the reader lists none of them, not even the DVD+RW it holds.
  for (long code : {DiscType::CdR, DiscType::CdRw, DiscType::DvdPlusRw, DiscType::BdRe,
                    DiscType::OptionalWriteFeature}) {
    EXPECT_TRUE(cd->SupportsDiscType(code)) << code;
    EXPECT_FALSE(reader->SupportsDiscType(code)) << code;
  }

  cd->RefreshDisc(true);
  EXPECT_EQ(cd->MediaInfo().MediaType, MediaType::CdRw);
  EXPECT_TRUE(cd->MediaInfo().IsWritable);
  EXPECT_TRUE(cd->MediaInfo().IsRewritable);
  EXPECT_EQ(cd->MediaInfo().DiscStatus, DiscStatus::Blank);
  EXPECT_EQ(cd->FreeBlocks(true), 359849);
  EXPECT_EQ(cd->FreeBlocks(false), 359849);
  ASSERT_EQ(cd->WriteSpeedCount(), 2);
  // Speeds are listed fastest first, although the specification names 4234 before 7056.
  EXPECT_EQ(cd->WriteSpeed(0), 7056);
  EXPECT_EQ(cd->WriteSpeed(1), 4234);
  // The factor of a CD counts in 176.4 kB per second, the rate of CD sound: 7056 / 176.4 = 40.
  EXPECT_NEAR(cd->SpeedFactor(7056), 40.0, 0.01);
  EXPECT_EQ(reader->WriteSpeedCount(), 0);
  cuebin->RefreshDisc(false);
  EXPECT_EQ(cuebin->MediaInfo().DiscStatus, DiscStatus::Blank);
  EXPECT_GT(cuebin->FreeBlocks(false), 0);
}

// Each row loads one medium into a file drive and checks type, flags, status and free blocks
// together. A blocks= option sets the free size of a blank disc, as the 1000 of the second row;
// closed discs, pressed discs and an empty drive have none.
TEST_F(BurnDevices, EachMediumIsReportedAsTheEngineNumbersIt) {
  struct Case {
    const char* options;
    long mediaType;
    bool writable;
    bool rewritable;
    long status;
    long freeBlocks;
  };
  const Case cases[] = {
      {"media=cd-r", MediaType::CdR, true, false, DiscStatus::Blank, 359849},
      {"media=dvd-r,blocks=1000", MediaType::DvdR, true, false, DiscStatus::Blank, 1000},
      {"media=dvd-rw", MediaType::DvdRw, true, true, DiscStatus::Blank, 2298496},
      {"media=dvd+r", MediaType::DvdPlusR, true, false, DiscStatus::Blank, 2295104},
      {"media=dvd+r-dl", MediaType::DvdPlusRDualLayer, true, false, DiscStatus::Blank, 4173824},
      {"media=dvd-r-dl", MediaType::DvdRDualLayer, true, false, DiscStatus::Blank, 4171712},
      {"media=dvd-ram", MediaType::DvdRam, true, true, DiscStatus::Blank, 2236704},
      {"media=bd-r", MediaType::BdR, true, false, DiscStatus::Blank, 12219392},
      {"media=bd-re", MediaType::BdRe, true, true, DiscStatus::Blank, 12219392},
      {"media=cd-r,state=closed", MediaType::CdR, false, false, DiscStatus::Closed, 0},
      {"media=dvd-rom", MediaType::DvdRom, false, false, DiscStatus::Closed, 0},
      {"media=bd-rom", MediaType::BdRom, false, false, DiscStatus::Closed, 0},
      {"media=none", MediaType::None, false, false, DiscStatus::Blank, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // start replaces the engine, so the device pointer of the round before is gone and must be
    // fetched again.
    start(QString("stdio:%1,%2").arg(path("disc.iso"), c.options));
    DiscDevice* device = engine->Device(0);
    ASSERT_NE(device, nullptr);
    device->RefreshDisc(true);
    const DiscMediaInfo info = device->MediaInfo();
    EXPECT_EQ(info.MediaType, c.mediaType);
    EXPECT_EQ(info.IsWritable, c.writable);
    EXPECT_EQ(info.IsRewritable, c.rewritable);
    EXPECT_EQ(info.DiscStatus, c.status);
    EXPECT_EQ(device->FreeBlocks(true), c.freeBlocks);
  }
}

}  // namespace
}  // namespace vantiro::dvdenginex
