// The program's burning engines are the libburn ones: a stdio: DVD named in
// VANTIRO_VIRTUAL_DRIVES is listed by letter, with its medium and speeds, by every kit.
#include "install_backends.h"
#include "vantiro/core/drive_registry.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/foxburner/fox_burner.h"
#include "vantiro/starburnx/starburnx.h"

#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

namespace vantiro::app {
namespace {

TEST(InstalledBackends, TheBurningEngineListsVirtualDrivesByLetter) {
  QTemporaryDir dir;
  core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
  qputenv("VANTIRO_VIRTUAL_DRIVES",
          QString("stdio:%1,media=dvd+rw,speeds=11080/5540,name=Test DVD").arg(dir.filePath("dvd.iso")).toUtf8());
  installBackends();
  dvdenginex::DVDEngineX engine;
  ASSERT_TRUE(engine.Initialize(false));
  ASSERT_EQ(engine.DeviceCount(), 1);
  dvdenginex::DiscDevice* device = engine.Device(0);
  EXPECT_EQ(device->DisplayName(), "D: Test DVD");
  EXPECT_TRUE(device->IsWriter());
  device->RefreshDisc(true);
  EXPECT_EQ(device->MediaInfo().MediaType, dvdenginex::MediaType::DvdPlusRw);
  ASSERT_EQ(device->WriteSpeedCount(), 2);
  EXPECT_EQ(device->WriteSpeed(0), 11080);
  EXPECT_NEAR(device->SpeedFactor(11080), 8.0, 0.01);

  // The DVD-Video burner and grabber kit sees the same drive under the same letter.
  std::unique_ptr<starburnx::StarBurnXEngine> kit(starburnx::StarBurnXEngine::create());
  ASSERT_TRUE(kit);
  starburnx::StarBurnDriveList drives = kit->Drives();
  ASSERT_EQ(drives.Count(), 1);
  EXPECT_EQ(drives.Item(0)->Info().Letter, "D");

  // So does the Bin/Cue burner, with the medium's name.
  std::unique_ptr<foxburner::FoxBurner> fox(foxburner::FoxBurner::create());
  ASSERT_EQ(fox->DriveCount(1), 1);
  short first = 0;
  EXPECT_EQ(fox->DriveName(first), foxburner::foxDriveName("D", "Test DVD", 0));
  fox->setDriveLetter("D");
  EXPECT_EQ(fox->MediaTypeText(), "DVD+RW");
  EXPECT_EQ(fox->DiscState(), foxburner::DiscState::Empty);

  foxburner::FoxBurner::setFactory({});
  starburnx::setFactory({});
  dvdenginex::DVDEngineX::setBackendFactory({});
  qunsetenv("VANTIRO_VIRTUAL_DRIVES");
  core::DriveRegistry::setRealDriveSource({});
}

}  // namespace
}  // namespace vantiro::app
