// The boot options dialog: fields both ways, presets, the parsers, Browse
// and the extraction through a stand-in Boot program.
#include "data_burner_fixture.h"

#include "vantiro/core/paths.h"
#include "vantiro/databurn/boot_value_parsers.h"
#include "vantiro/databurn/form_bootable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace vantiro::databurn::testing {
namespace {

// Each test gets its own data image and a 2048-byte boot file, then drives the real dialog through
// withDialog, which returns only once the dialog has closed, so checks after it see the final
// state of the image and the recorded prompts.
class FormBootableTest : public DataBurnerTest {
 protected:
  void SetUp() override {
    DataBurnerTest::SetUp();
    // A static call, so what it clears outlives any single dialog; without it, values read by an
    // earlier test's extraction could turn up in this one's report.
    FormBootable::forgetExtractedValues();
    image = engine.CreateDataImage();
    bootFile = makeFile("boot.img", QByteArray(2048, 'b'));
  }

  // Opens the dialog for the image and runs `act` while it is shown.
  void withDialog(const std::function<void(FormBootable*)>& act, const QString& letter = "D") {
    auto* dialog = forms::forms().loadAs<FormBootable>("FormBootable");
    ASSERT_NE(dialog, nullptr);
    // Queued before the dialog is shown, because showBootOptions below does not return while the
    // dialog is open; the zero timer fires in its event loop.
    QTimer::singleShot(0, dialog, [dialog, act] {
      act(dialog);
      // An act that has already closed the dialog through OK or Cancel must not cancel it again;
      // any other act needs this call, or showBootOptions would not return.
      if (!dialog->isUnloaded()) dialog->cmdCancel_Click();
    });
    dialog->showBootOptions(image, nullptr, letter);
  }

  // Installs a Boot program (a shell script) in the installation folder.
  void installExtractor(const QString& body) {
    const QString folder = QDir(work).filePath("install");
    QDir().mkpath(folder);
    QFile registry(qEnvironmentVariable("VANTIRO_REGISTRY_FILE"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write(("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantiro Burner\\Vantiro DVD Burner\\Settings]\n\"InstallDir\"=\"" +
                    folder + "\"\n").toUtf8());
    registry.close();
    QFile script(core::joinPath(folder, "Boot"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    script.close();
    // Execute permission lets the script be started as a program; write permission stays so that a
    // later call can replace the script.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  static QByteArray report() {
    QFile file(core::tempFilePath("Boot.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }

  // Declared before the engine, so the fake backend is in place when the engine is constructed and
  // is torn down only after it.
  dvdenginex::ScopedFakeEngineFactory factory;
  dvdenginex::DVDEngineX engine;
  dvdenginex::DataDiscImage* image = nullptr;
  QString bootFile;
};

TEST_F(FormBootableTest, ParsersReadWhatUsersType) {
  struct Case {
    QString text;
    std::optional<std::uint16_t> segment, sectors;
  };
  // Load segments are hexadecimal and sector counts decimal, both read up to the first character
  // that does not fit: " 7c0 " gives 0x7C0 and 7. Text without leading digits counts as 0, while a
  // number out of range gives no value: "10000" is 0x10000, one past the 16-bit limit, but a valid
  // 10000 sectors. Half sectors round to the even neighbour, so 4.5 becomes 4 and 5.5 becomes 6.
  const Case cases[] = {
      {" 7c0 ", 0x7C0, 7},  {"7C0h", 0x7C0, 7},    {"xyz", 0, 0},  {"FFFF", 0xFFFF, 0},
      {"10000", std::nullopt, 10000}, {"2.5", 2, 2}, {"4.5", 4, 4}, {"5.5", 5, 6}, {"", 0, 0},
      {"  4 sectors", 4, 4}, {"70000", std::nullopt, std::nullopt}, {"-3", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(parseLoadSegment(c.text), c.segment);
    EXPECT_EQ(parseSectorCount(c.text), c.sectors);
  }
  EXPECT_EQ(loadSegmentText(1984), "7C0");
  EXPECT_EQ(loadSegmentText(0), "0");
}

TEST_F(FormBootableTest, FieldsShowTheImageAndOkWritesThemBackWithPlatformZero) {
  dvdenginex::ImageBootOptions& boot = image->BootOptions();
  boot.Emulation = 0;
  boot.LoadSegment = 1984;
  boot.SectorCount = 4;
  boot.Platform = 2;
  boot.BootImageFile = bootFile;
  image->setIsoLevel(2);
  image->setIsoDelimiters(true);
  image->setAllowLongJolietNames(true);
  withDialog([](FormBootable* d) {
    EXPECT_EQ(d->windowTitle(), "Boot Settings");
    EXPECT_EQ(d->cboEmulationType->currentText(), "NoEmulation");
    EXPECT_EQ(d->txtLoadSegment->text(), "7C0");
    EXPECT_EQ(d->txtSectors->text(), "4");
    EXPECT_EQ(d->txtPlatform->text(), "MAC");
    EXPECT_EQ(d->cboISOLevel->currentText(), "Level2 (31 max)");
    EXPECT_FALSE(d->chkDisableISODelimiters->isChecked());
    EXPECT_TRUE(d->chkAllowLongJolietNames->isChecked());
    // The preset box does not describe the fields: FreeDOS! would mean emulation 2 and 1 sector,
    // yet the image's 0 and 4 are what show.
    EXPECT_EQ(d->ComboPresets->currentText(), "FreeDOS!");
    QStringList emulations;
    for (int i = 0; i < d->cboEmulationType->count(); ++i) emulations.append(d->cboEmulationType->itemText(i));
    // Emulation 0 is shown as the last entry, at index 4, so the stored value is not the list
    // position.
    EXPECT_EQ(emulations, (QStringList{"Floppy1_20MB", "Floppy1_44MB", "Floppy2_88MB", "HardDisc", "NoEmulation"}));
    d->txtBootImageFile->setText("  " + d->txtBootImageFile->text() + " ");
    d->cmdOK_Click();
  });
  EXPECT_EQ(prompts.messages(), QStringList{"Boot options set!"});
  EXPECT_EQ(boot.Platform, 0);
  EXPECT_EQ(boot.BootImageFile, bootFile);
  EXPECT_EQ(boot.LoadSegment, 1984);
  EXPECT_EQ(boot.SectorCount, 4);
  EXPECT_TRUE(image->isBootEnabled());
  EXPECT_EQ(forms::forms().find("FormBootable"), nullptr);
}

TEST_F(FormBootableTest, PresetsFillTheFieldsAndOkPutsThem) {
  struct Case {
    QString preset;
    long emulation, level;
    short sectors;
    bool delimiters, joliet;
  };
  for (const Case& c : {Case{"Windows XP", 0, 2, 4, false, true}, Case{"FreeDOS!", 2, 1, 1, true, false}}) {
    SCOPED_TRACE(c.preset.toStdString());
    prompts.clear();
    image->BootOptions().BootImageFile = makeFile("floppy.img", QByteArray(1474560, 'f'));
    withDialog([&c](FormBootable* d) {
      d->applyPreset(c.preset);
      d->cmdOK_Click();
    });
    const dvdenginex::ImageBootOptions& boot = image->BootOptions();
    EXPECT_EQ(boot.Emulation, c.emulation);
    EXPECT_EQ(boot.LoadSegment, 1984);
    EXPECT_EQ(boot.SectorCount, c.sectors);
    EXPECT_EQ(image->IsoLevel(), c.level);
    EXPECT_EQ(image->IsoDelimiters(), c.delimiters);
    EXPECT_EQ(image->AllowLongJolietNames(), c.joliet);
  }
}

TEST_F(FormBootableTest, CancelAndUnusableFieldsLeaveTheImageAsItWas) {
  image->setIsoLevel(0);  // selects no ISO level
  withDialog([](FormBootable* d) {
    EXPECT_EQ(d->cboISOLevel->currentIndex(), -1);
    d->applyPreset("Windows XP");
    d->cmdCancel_Click();
  });
  // The preset would have set level 2, so 0 shows that Cancel wrote nothing.
  EXPECT_EQ(image->IsoLevel(), 0);
  EXPECT_EQ(image->BootOptions().SectorCount, 4);

  withDialog([](FormBootable* d) { d->cmdOK_Click(); });
  withDialog([](FormBootable* d) {
    d->applyPreset("FreeDOS!");
    // Hexadecimal 12345 is 74565, above 65535, so the field yields no value and OK stops before
    // writing anything; the preset's emulation 2 does not reach the image either.
    d->txtLoadSegment->setText("12345");
    d->cmdOK_Click();
  });
  EXPECT_EQ(prompts.messages(), QStringList(2, "Boot options could not be set...Please check options!"));
  EXPECT_EQ(image->IsoLevel(), 0);
  EXPECT_EQ(image->BootOptions().Emulation, 0);
  EXPECT_FALSE(image->isBootEnabled());
}

TEST_F(FormBootableTest, RefusedOptionsStayInTheImage) {
  withDialog([](FormBootable* d) {
    d->applyPreset("Windows XP");
    d->txtBootImageFile->setText("/no/such/boot.img");
    d->cmdOK_Click();
  });
  EXPECT_EQ(prompts.messages(), QStringList{"Boot options could not be set...Please check options!"});
  EXPECT_EQ(prompts.records().front().message.icon, forms::MsgIcon::Critical);
  // Unlike a field that cannot be read, a missing file is only noticed after the values were
  // written, and they are not rolled back: the preset's level 2 is in the image too.
  EXPECT_EQ(image->BootOptions().BootImageFile, "/no/such/boot.img");
  EXPECT_EQ(image->IsoLevel(), 2);
}

TEST_F(FormBootableTest, BrowseAndTheLinks) {
  prompts.chooseNextFile(bootFile);
  withDialog([](FormBootable* d) {
    d->btnBrowse_Click();
    d->btnBrowse_Click();  // cancelled: keeps the choice
    EXPECT_TRUE(d->txtBootImageFile->text().endsWith("boot.img"));
    d->openBootImagePage();
    d->openHelpPage();
  });
  const auto& record = prompts.records().front();
  EXPECT_EQ(record.file.title, "Select Boot Image");
  EXPECT_EQ(record.file.fileName, "Boot.img");
  EXPECT_EQ(record.file.filter, "Boot Image file|*.*");
  ASSERT_EQ(opener.opened.size(), 2);
  EXPECT_TRUE(opener.opened[0].path().endsWith("/boot/fdos1440.zip"));
  EXPECT_TRUE(opener.opened[1].path().endsWith("/VantiroDVDBurner2/BurningABootableDisc.html"));
}

TEST_F(FormBootableTest, ExtractionRunsBootOnTheCallersDriveAndRewritesItsOutputAsAReport) {
  const QString header = "------------------------------------------------\r\n"
                         "              Boot Image Settings\r\n"
                         "------------------------------------------------\r\n"
                         "\r\n";
  struct Case {
    const char* name;
    QString script;
    QStringList messages;
    QByteArray report;
    bool opensFolder;
  };
  const QString args = QDir(work).filePath("args");
  // The script's output is split at commas, and its line end stays with the last value, hence the
  // blank line after it. The second case prints no sector count; the 4 expected there is what the
  // first case printed, because extracted values are cleared only in SetUp, so the order of the
  // cases matters. Output without a comma blanks all three fields.
  const Case cases[] = {
      {"found", "echo \"$@\" > '" + args + "'; echo '0, 1984, 4'; exit 0",
       {"Please ensure that the bootable disc is in Drive Letter: E"},
       (header + "Emulation Type              : 0\r\nLoad Segment (In decimal)   : 1984\r\n"
                 "Sector Count                : 4\r\n\r\n").toUtf8(),
       true},
      {"not found", "echo '2,1984'; exit 1",
       {"Please ensure that the bootable disc is in Drive Letter: E",
        "No Boot Sector Found... Insert a new disc and try again... Thank you"},
       (header + "Emulation Type              : 2\r\nLoad Segment (In decimal)   : 1984\r\n\r\n"
                 "Sector Count                : 4\r\n\r\n").toUtf8(),
       false},
      {"no comma", "echo 'nothing here'; exit 0",
       {"Please ensure that the bootable disc is in Drive Letter: E"},
       (header + "Emulation Type              : \r\nLoad Segment (In decimal)   : \r\n"
                 "Sector Count                : \r\n").toUtf8(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    opener.opened.clear();
    installExtractor(c.script);
    withDialog([](FormBootable* d) { d->extractBootImage(); }, "E");
    EXPECT_EQ(prompts.messages(), c.messages);
    EXPECT_EQ(report(), c.report);
    // The exit code decides this: 0 opens the folder even when the output held no values, 1 shows
    // the message instead.
    EXPECT_EQ(opener.opened.size(), c.opensFolder ? 1 : 0);
  }
  // Only the first case's script writes this file and the later ones leave it alone, so it still
  // holds that run's argument.
  QFile given(args);
  ASSERT_TRUE(given.open(QIODevice::ReadOnly));
  EXPECT_EQ(given.readAll(), "E:\n");
}

TEST_F(FormBootableTest, AnUnreadableOrMissingExtractorStillLeavesAReportAndTheImagePath) {
  // Turning Boot.txt into a directory makes it impossible to read as a file, although the script
  // itself exits with success.
  installExtractor("rm -f \"$VANTIRO_TEMP_ROOT/Boot.txt\"; mkdir \"$VANTIRO_TEMP_ROOT/Boot.txt\"; exit 0");
  withDialog([](FormBootable* d) {
    d->extractBootImage();
    EXPECT_EQ(d->txtBootImageFile->text(), core::tempFilePath("BootSector.bin"));
  });
  EXPECT_EQ(prompts.messages().last(), "Error reading Boot.txt");

  // The directory has to go, or the report of the second run could not be written under that name.
  QDir(core::tempFilePath("Boot.txt")).removeRecursively();
  QFile::remove(QDir(work).filePath("install/Boot"));
  prompts.clear();
  withDialog([](FormBootable* d) { d->extractBootImage(); });
  EXPECT_EQ(prompts.messages().last(), "No Boot Sector Found... Insert a new disc and try again... Thank you");
  EXPECT_TRUE(report().startsWith("------"));
}

}  // namespace
}  // namespace vantiro::databurn::testing
