// The raw image save on the scripted kits: the Save-As dialog, replacing a
// file, a failed grab over an existing file, two saves in a row.
#include "fake_kits.h"

namespace vantiro::discimage::testing {
namespace {

// Each test queues its dialog answer in prompts before calling saveDisc(), because the question is
// asked and answered inside that call. The grab also ends inside it, so the results are checked on
// the next line with no wait.
class RawDiscImageTest : public FakeKitsTest {
 protected:
  FormCopyDataDisc* raw() { return ready("FormRawDiscImage"); }

  // A file that cannot be opened gives an empty array, so comparing it with discContent() fails
  // just as wrong bytes would.
  static QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(RawDiscImageTest, ASaveGrabsTheDiscIntoTheChosenFileWithoutAMessage) {
  FormCopyDataDisc* form = raw();
  const QString target = QDir(work).filePath("disc.iso");
  prompts.chooseNextFile(target);
  form->saveDisc();
  const forms::FileDialogRequest& dialog = prompts.records().front().file;
  EXPECT_EQ(prompts.records().front().kind, forms::RecordingPrompts::Kind::SaveFile);
  EXPECT_EQ(dialog.title, "Save as ISO File");
  EXPECT_EQ(dialog.fileName, "MyIso.iso");
  EXPECT_EQ(dialog.filter, "ISO file (*.iso)|*.iso");
  EXPECT_TRUE(dialog.confirmOverwrite);
  EXPECT_EQ(contentOf(target), discContent());
  EXPECT_EQ(form->Text1->text(), target);
  EXPECT_TRUE(prompts.messages().isEmpty());
  EXPECT_EQ(shell.statusText(), "Ready") << "a save reaching 100 is not aborted";
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
  EXPECT_EQ(engine()->ejects().size(), 1) << "the device's tray opens as after a burn";
  EXPECT_TRUE(engine()->dataWrites().isEmpty());
  // An exact list rather than a search for the target: a leftover part file beside disc.iso would
  // fail here.
  EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList{"disc.iso"});
}

TEST_F(RawDiscImageTest, ACancelledSaveAsEndsTheSaveWithNothingDone) {
  FormCopyDataDisc* form = raw();
  prompts.cancelNextFile();
  form->saveDisc();
  EXPECT_TRUE(grabCalls().isEmpty());
  EXPECT_TRUE(engine()->ejects().isEmpty());
  EXPECT_TRUE(shell.mainVisible);
  EXPECT_EQ(forms::forms().find("BurnStatusDialog"), nullptr);
  // The path box takes the chosen name only after a choice. Here it still shows the temporary
  // root.
  EXPECT_EQ(form->Text1->text(), core::tempRootPath());
  EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
}

// The grab writes under a ".part" name, so the chosen file keeps its old bytes until the grab has
// succeeded. The snapshot is taken with old.iso already in place, so its equality afterwards
// covers both the untouched file and the removed part.
TEST_F(RawDiscImageTest, AFailedGrabLeavesTheOldFileAndNoPartBehind) {
  const QString target = QDir(work).filePath("old.iso");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier image");
  }
  const QStringList before = folderSnapshot(work);
  FormCopyDataDisc* form = raw();
  // The disc holds 32 blocks of 2048 bytes, 65536 in all, so 32768 stops the grab after half of
  // it.
  kit->setGrabFailAfterBytes(32768);
  prompts.chooseNextFile(target);  // the user said Yes to replacing it
  form->saveDisc();
  ASSERT_EQ(prompts.messages().size(), 1);
  EXPECT_TRUE(prompts.messages()[0].startsWith("Cgrabbing operation failed! Returned error is '"));
  ASSERT_EQ(grabCalls().size(), 1);
  EXPECT_TRUE(grabCalls()[0].contains(".part, true)"));
  EXPECT_EQ(folderSnapshot(work), before);
  EXPECT_EQ(shell.statusText(), "Aborting Write...Please Wait!");
  EXPECT_EQ(engine()->ejects().size(), 1);
  EXPECT_TRUE(shell.mainVisible);
}

TEST_F(RawDiscImageTest, RefusedChecksEndTheSaveAfterTheirText) {
  struct Case {
    const char* name;
    std::function<void(starburnx::FakeStarBurnX&)> arrange;
    QString message;
  };
  for (const Case& c : {Case{"not ready", [](starburnx::FakeStarBurnX& k) { k.drive("E")->status = 2; }, "Drive is not ready"},
                        Case{"empty disc", [](starburnx::FakeStarBurnX& k) { k.drive("E")->hasData = false; },
                             "Grabbing can not be performed because disc is empty"}}) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    FormCopyDataDisc* form = raw();
    // The drive is altered only after raw(), since that call is what adds drive "E" and loads its
    // disc.
    c.arrange(kit.kit());
    prompts.chooseNextFile(QDir(work).filePath("x.iso"));
    form->saveDisc();
    EXPECT_EQ(prompts.messages(), QStringList{c.message});
    EXPECT_TRUE(grabCalls().isEmpty());
    EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(shell.statusText(), "Aborting Write...Please Wait!");
    EXPECT_TRUE(shell.mainVisible);
    // Each round calls raw() again, which opens the form and adds drive "E" anew, so the form and
    // the drive of this round are taken away first.
    forms::forms().unload(form);
    kit->removeDrive("E");
  }
}

TEST_F(RawDiscImageTest, TwoSavesWriteTheFileChosenEachTime) {
  FormCopyDataDisc* form = raw();
  const QString first = QDir(work).filePath("first.iso");
  const QString second = QDir(work).filePath("second.iso");
  prompts.chooseNextFile(first);
  form->saveDisc();
  // The second disc has 16 blocks, 32768 bytes, half the first. A save that reused the earlier
  // grab, or wrote to the earlier path, would show in the content checks below.
  kit->loadDataDisc("E", discContent(16));
  prompts.chooseNextFile(second);
  form->saveDisc();
  EXPECT_EQ(prompts.records().size(), 2u);
  // The suggested name is again the default, not the file chosen for the first save.
  EXPECT_EQ(prompts.records()[1].file.fileName, "MyIso.iso");
  EXPECT_EQ(contentOf(first), discContent());
  EXPECT_EQ(contentOf(second), discContent(16));
  EXPECT_EQ(form->Text1->text(), second);
}

TEST_F(RawDiscImageTest, TheShellsImageBurnTreatsAReportedFreeBlockAsReady) {
  FormCopyDataDisc* form = ready("FormRawDiscImage", [](FakeEngineBackend& f) {
    f.addDrive(FakeDrive::recorder("D", "Virtual Recorder", FakeMedium::blank(dvdenginex::MediaType::DvdR, 2298496)));
  });
  const QString image = QDir(work).filePath("disc.iso");
  prompts.chooseNextFile(image);
  form->saveDisc();
  // No path is passed: the burn takes the image that the save just before it produced, so the
  // order of the two calls matters.
  form->burnDiscFromISO();
  ASSERT_EQ(engine()->dataWrites().size(), 1);
  EXPECT_EQ(engine()->dataWrites()[0].path, image);
  // Unlike the save, the burn goes on after its call returns and needs the event loop to deliver
  // its events. The short wait that follows gives work queued behind the job's end a chance to run
  // before the status text is read.
  ASSERT_TRUE(waitFor([form] { return !form->DVDEngineX1->isJobRunning(); }));
  QTest::qWait(20);
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  EXPECT_TRUE(QFile::exists(image)) << "the user's image stays";
}

}  // namespace
}  // namespace vantiro::discimage::testing
