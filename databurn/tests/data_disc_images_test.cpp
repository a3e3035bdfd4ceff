// Image files and sessions in the data disc form: the file dialogs, burning
// an image file, opening one, saving an ISO file and importing a session.
#include "data_burner_fixture.h"

#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/shell/dvd_engine_x_globals.h"

#include <QLabel>
#include <QLineEdit>

namespace vantiro::databurn::testing {
namespace {

namespace MediaType = dvdenginex::MediaType;
using Target = dvdenginex::DataWriteRequest::Target;

// The empty subclass only gives these tests their own GoogleTest suite name; the form, the fake
// engine, the prompts and the option helpers come from DataBurnerTest.
class DataDiscImagesTest : public DataBurnerTest {};

// No file is queued in prompts, so each dialog comes back cancelled and what it asked for can be
// read from the record it left.
TEST_F(DataDiscImagesTest, EachMemberAsksWithItsOwnDialog) {
  struct Case {
    // Wrapping each call in a lambda lets calls with different arguments share one table. The row
    // without an argument expects the IMG dialog, which pins the default of burnDiscFromISO to
    // false.
    std::function<void(FormDataDvdBurner*)> member;
    forms::RecordingPrompts::Kind kind;
    QString title, fileName, filter;
  };
  const QString iso = "ISO file (*.iso)|*.iso";
  const QString img = "IMG file (*.img)|*.img";
  using Kind = forms::RecordingPrompts::Kind;
  const Case cases[] = {
      {[](FormDataDvdBurner* f) { f->burnDiscFromISO(true); }, Kind::OpenFile, "Burn ISO File", "MyISO.iso", iso},
      {[](FormDataDvdBurner* f) { f->burnDiscFromISO(false); }, Kind::OpenFile, "Burn IMG File", "MyIMG.img", img},
      {[](FormDataDvdBurner* f) { f->burnDiscFromISO(); }, Kind::OpenFile, "Burn IMG File", "MyIMG.img", img},
      {[](FormDataDvdBurner* f) { f->openImgFile(); }, Kind::OpenFile, "Open IMG File", "MyImg.img", img},
      {[](FormDataDvdBurner* f) { f->openIsoFile(); }, Kind::OpenFile, "Open ISO File", "MyIso.iso", iso},
      {[](FormDataDvdBurner* f) { f->saveImageAsISO(); }, Kind::SaveFile, "Save as ISO File", "MyIso.iso", iso},
  };
  FormDataDvdBurner* form = openReady();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    // One form serves all rows, so the records of the previous row must go or the count of one
    // below would fail from the second row on.
    prompts.clear();
    c.member(form);  // cancelled: nothing else happens
    // This must be an ASSERT: front() on an empty list is undefined, and a failed EXPECT would
    // carry on into it.
    ASSERT_EQ(prompts.records().size(), 1u);
    const auto& record = prompts.records().front();
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(record.file.title, c.title);
    EXPECT_EQ(record.file.fileName, c.fileName);
    EXPECT_EQ(record.file.filter, c.filter);
    // Only the save dialog asks before overwriting; the five open dialogs must leave the flag off.
    EXPECT_EQ(record.file.confirmOverwrite, c.kind == Kind::SaveFile);
  }
  EXPECT_TRUE(fake()->dataWrites().isEmpty());
}

// The three ways in share one text and differ in its ending: nothing after openImgFile, " 1" after
// openIsoFile and " 11" after openIsoFilePath.
TEST_F(DataDiscImagesTest, AnImageThatCannotBeOpenedIsNamedByTheWayItWasChosen) {
  FormDataDvdBurner* form = openReady();
  // The fake engine has no image contents registered for this path yet, which is what makes
  // opening fail in all three calls.
  const QString bad = makeFile("bad.iso");
  prompts.chooseNextFile(bad);
  form->openImgFile();
  prompts.chooseNextFile(bad);
  form->openIsoFile();
  form->openIsoFilePath(bad);
  const QString text = "Image could not be opened. - May be a UDF Image";
  EXPECT_EQ(prompts.messages(), (QStringList{text, text + " 1", text + " 11"}));
  // The records also hold the two file dialogs, so the icon is checked on message boxes only.
  for (const auto& record : prompts.records()) {
    if (record.kind == forms::RecordingPrompts::Kind::MessageBox) {
      EXPECT_EQ(record.message.icon, forms::MsgIcon::Critical);
    }
  }

  // The second half registers contents for the same path, so the call that just failed now
  // succeeds and fills the compilation.
  dvdenginex::ImageContents contents;
  dvdenginex::ImageItem folder;
  folder.IsFolder = true;
  folder.ImagePath = "/docs";
  folder.Name = "docs";
  dvdenginex::ImageItem file;
  file.ImagePath = "/docs/a.txt";
  file.Name = "a.txt";
  file.Size = 2048;
  contents.entries = {folder, file};
  // The contents are registered under the absolute path of the file, so the fake is addressed by
  // path and not by what the file holds.
  fake()->setImageFile(QFileInfo(bad).absoluteFilePath(), contents);
  form->openIsoFilePath(bad);
  // A folder is listed by its path alone and a file by path and size, here 2048.
  EXPECT_EQ(entries(form), (QStringList{"/docs", "/docs/a.txt 2048"}));
  EXPECT_TRUE(form->tvwFolders->itemByKey("/docs") != nullptr);
}

// The disc has 100 free blocks of 2048 bytes and the compilation holds 150 blocks of file data, so
// a check that measured the compilation would refuse the small image as well.
TEST_F(DataDiscImagesTest, BurningAnImageFileMeasuresTheFileNotTheCompilation) {
  FormDataDvdBurner* form = openReady([](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::recorder("D", "Recorder", FakeMedium::blank(MediaType::CdR, 100)));
  });
  form->addDroppedFiles({makeFile("big.bin", QByteArray(150 * 2048, 'b'))});
  prompts.clear();

  const QString small = makeFile("small.iso", QByteArray(50 * 2048, 's'));
  // At 101 blocks the image is one block too large. 204800 and 206848 bytes both print as 0.20 MB,
  // so the message shows equal numbers although the comparison is made on exact sizes.
  const QString large = makeFile("large.iso", QByteArray(101 * 2048, 'l'));
  prompts.chooseNextFile(large);
  form->burnDiscFromISO(true);
  ASSERT_EQ(prompts.messages().size(), 1);
  EXPECT_TRUE(prompts.messages().first().startsWith("Free Space on the loaded disc is 0.20 MB\nThis data image requires "
                                                    "0.20 MB")) << prompts.messages().first().toStdString();
  EXPECT_TRUE(fake()->dataWrites().isEmpty());

  // The options change after the form was opened and still reach the write below, so they are read
  // when the burn starts.
  setOption("Test Burn", true);
  setOption("AutoVerify", true);
  setOption("Cache", true);
  shell.isDao = true;
  prompts.chooseNextFile(small);
  form->burnDiscFromISO(true);
  ASSERT_TRUE(waitForJobEnd(form));
  ASSERT_EQ(fake()->dataWrites().size(), 1);
  const dvdenginex::DataWriteRequest write = fake()->dataWrites()[0];
  EXPECT_EQ(write.target, Target::ImageFileToDisc);
  EXPECT_EQ(write.path, QFileInfo(small).absoluteFilePath());
  EXPECT_EQ(write.settings.ImageSettingB, 1);
  EXPECT_EQ(write.settings.WriteSpeed, 7056);
  // Verify and cache were both switched on above, yet an image file is written without them, while
  // Test Burn is passed on.
  EXPECT_FALSE(write.settings.AutoVerify);
  EXPECT_FALSE(write.settings.UseCache);
  EXPECT_TRUE(write.settings.TestWrite);
  EXPECT_TRUE(write.settings.Finalize);
  EXPECT_TRUE(write.settings.OptionalWriteFeature);
  // With shell.isDao set the mode is 248, the same value the disc-at-once rows of the job tests
  // expect.
  EXPECT_EQ(write.settings.WriteMode, 248);
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
}

// The drive is empty and ejecting is switched on, so the test fails if saving looks for a disc or
// treats its end like that of a burn.
TEST_F(DataDiscImagesTest, SavingAnIsoFileNeedsNoDiscAndNeverEjects) {
  setOption("Eject After Burn", true);
  setOption("AutoVerify", true);
  shell.fileSystemVal = 7;
  FormDataDvdBurner* form = openReady([](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::recorder("D", "Recorder", FakeMedium::none()));
  });
  form->addDroppedFiles({makeFile("a.txt")});
  form->txtVolIdentifier->setText("Backup");
  QStringList labels;
  // Qt runs directly connected slots in the order of connection, so a handler the form connected
  // earlier has already set the label when this one reads it. Looking only at Writing matters,
  // because the dialog can be gone by the Complete event and the pointer is used unchecked.
  QObject::connect(form->DVDEngineX1, &dvdenginex::DVDEngineX::Progress, form, [&](int, int, int, int status) {
    if (status == dvdenginex::ProgressStatus::Writing) {
      labels.append(forms::forms().findAs<shell::BurnStatusDialog>("BurnStatusDialog")->LabelStatus->text());
    }
  });
  const QString target = QDir(work).filePath("out.iso");
  prompts.chooseNextFile(target);
  form->saveImageAsISO();
  // The flag is still set after saveImageAsISO returns and drops only with the end of the job, so
  // the save runs on after the call.
  EXPECT_TRUE(form->isSavingIso());
  ASSERT_TRUE(waitForJobEnd(form));
  ASSERT_EQ(fake()->dataWrites().size(), 1);
  const dvdenginex::DataWriteRequest write = fake()->dataWrites()[0];
  EXPECT_EQ(write.target, Target::IsoFile);
  EXPECT_EQ(write.path, target);
  EXPECT_EQ(write.settings.VolumeInfo.VolumeLabel, "Backup");
  EXPECT_EQ(write.settings.FileSystem, 7);
  // Saving the compilation keeps the verify option, unlike burning an image file, which drops it.
  EXPECT_TRUE(write.settings.AutoVerify);
  EXPECT_EQ(labels.last(), "Saving iso image...");
  EXPECT_EQ(shell.statusText(), "Saving ISO image Complete!");
  EXPECT_FALSE(form->isSavingIso());
  EXPECT_TRUE(fake()->ejects().isEmpty());

  // A refused start says so and does not eject either.
  fake()->setStartResult(false);
  prompts.chooseNextFile(target);
  form->saveImageAsISO();
  // The prompts are not cleared after the first save, so only the last message belongs to the
  // refused start.
  EXPECT_EQ(prompts.messages().last(), "Image Write could not be started.");
  EXPECT_TRUE(fake()->ejects().isEmpty());
  EXPECT_TRUE(shell.mainVisible);
}

// Importing needs both the project's flag and an appendable disc: the second row takes away the
// flag, the third the disc.
TEST_F(DataDiscImagesTest, TheFirstDropImportsTheLastSessionOnlyWhereTheProjectAllowsIt) {
  dvdenginex::ImageContents session;
  session.volumeLabel = "OLD_DISC";
  dvdenginex::ImageItem old;
  old.ImagePath = "/old.txt";
  old.Name = "old.txt";
  old.Size = 100;
  session.entries = {old};
  struct Case {
    const char* name;
    bool importFlag;
    FakeMedium medium;
    QStringList entries;
    QString label;
  };
  FakeMedium appendable = FakeMedium::blank(MediaType::DvdPlusRw, 2295104);
  // The medium is built as blank and then marked appendable, since a blank disc would have no
  // earlier session to continue.
  appendable.discStatus = dvdenginex::DiscStatus::Appendable;
  const Case cases[] = {
      {"data_disc", true, appendable, {"/new.txt 4", "/old.txt 100"}, "OLD_DISC"},
      {"mp3_disc", false, appendable, {"/new.txt 4"}, "New Disc"},
      {"no disc", true, FakeMedium::none(), {"/new.txt 4"}, "New Disc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormDataDvdBurner* form = openReady([&](FakeEngineBackend& f) {
      f.addDrive(FakeDrive::recorder("D", "Recorder", c.medium));
      // The session is set in every row, even without a disc, so that only the flag or the medium
      // can stop the import.
      f.setLastSession(0, session);
    });
    // The flag has to be set before the first drop, because that is when the import is decided.
    form->setImportPreviousSession(c.importFlag);
    form->addDroppedFiles({makeFile("new.txt")});
    EXPECT_EQ(entries(form), c.entries);
    // An imported label replaces "New Disc" in two places, the text box and the root of the folder
    // tree, and both must agree.
    EXPECT_EQ(form->txtVolIdentifier->text(), c.label);
    EXPECT_EQ(form->tvwFolders->topLevelItem(0)->text(0), c.label);
    // A second drop never imports.
    form->addDroppedFiles({makeFile("second.txt")});
    // Exactly one entry is added: the first row goes from 2 to 3, the others from 1 to 2.
    EXPECT_EQ(entries(form).size(), c.entries.size() + 1);
    forms::forms().unload(form);
  }
}

}  // namespace
}  // namespace vantiro::databurn::testing
