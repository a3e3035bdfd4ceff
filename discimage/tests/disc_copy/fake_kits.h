#pragma once

#include "disc_copy_fixture.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/starburnx/fake_starburnx.h"

#include <QComboBox>
#include <QLabel>

namespace vantiro::discimage::testing {

using dvdenginex::FakeDrive;
using dvdenginex::FakeEngineBackend;
using dvdenginex::FakeMedium;
using dvdenginex::FakeStep;
using starburnx::FakeStarBurnDriveSetup;

using shell::testing::ModalCloser;

// The form on the scripted kits: StarBurnX source drives, engine recorders,
// and source volumes answered from the fake kit's discs.
class FakeKitsTest : public DiscCopyTestBase {
 protected:
  // 64 KiB of a data disc, different in every block.
  static QByteArray discContent(int blocks = 32) {
    QByteArray bytes(blocks * 2048, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 2048) & 0xff);
    return bytes;
  }

  void SetUp() override {
    DiscCopyTestBase::SetUp();
    // A drive's volume is its fake disc's content, labelled "SRC_<letter>".
    FormCopyDataDisc::setVolumeQuery([this](const QString& letter) -> std::optional<FormCopyDataDisc::VolumeInfo> {
      FakeStarBurnDriveSetup* drive = kit->drive(letter);
      if (!drive || drive->content.isEmpty()) return std::nullopt;
      return FormCopyDataDisc::VolumeInfo{drive->content.size(), "SRC_" + letter};
    });
  }

  // Source "E" with a data disc, recorder "D" with a blank DVD-R, unless the
  // test sets up its own.
  FormCopyDataDisc* ready(const QString& name = "FormCopyDataDisc",
                          std::function<void(FakeEngineBackend&)> recorders = {},
                          std::function<void(starburnx::FakeStarBurnX&)> sources = {}) {
    if (!recorders) {
      recorders = [](FakeEngineBackend& f) {
        f.addDrive(FakeDrive::recorder("D", "Virtual Recorder", FakeMedium::blank(dvdenginex::MediaType::DvdR, 2298496)));
      };
    }
    if (!sources) {
      sources = [](starburnx::FakeStarBurnX& k) {
        k.addDrive({.letter = "E", .vendor = "VEND", .product = "Reader"});
        k.loadDataDisc("E", discContent());
      };
    }
    sources(kit.kit());
    useFakeEngine(std::move(recorders));
    return openReady(name);
  }

  FakeEngineBackend* engine() const { return fake(); }

  // Lets the running write deliver its events until the job ended.
  bool waitForJobEnd(FormCopyDataDisc* form) {
    return waitFor([form] { return !form->DVDEngineX1->isJobRunning() && form->tempImagePath().isEmpty(); });
  }

  // The grab-then-burn of a copy, with the burn step run at once.
  void copy(FormCopyDataDisc* form) {
    form->burnDisc();
    if (form->TimerStartBurn->isActive()) form->TimerStartBurn_Timer();
  }

  QStringList grabCalls() {
    QStringList grabs;
    for (qsizetype i = 0; i < kit->calls().size(); ++i) {
      if (kit->calls()[i].member == "Grab") grabs.append(kit->callText(i));
    }
    return grabs;
  }

  starburnx::ScopedFakeStarBurnX kit;
};

}  // namespace vantiro::discimage::testing
