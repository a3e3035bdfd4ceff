// End to end: an image dropped on the viewer is burned by the libburn engine
// to a simulated drive whose medium is a file, and comes out byte for byte.
#include "iso_viewer_fixture.h"

#include "vantiro/core/drive_registry.h"
#include "vantiro/dvdenginex/burn_engine_backend.h"

namespace vantiro::discimage::testing {
namespace {

// Swaps the scripted engine of the base fixture for the real burn backend. The backend factory,
// the drive source and the environment variable are process-wide, so whatever openOnFileDrive sets
// has to be undone in TearDown.
class IsoViewerBurnTest : public IsoViewerTest {
 protected:
  void TearDown() override {
    IsoViewerTest::TearDown();
    dvdenginex::DVDEngineX::setBackendFactory({});
    qunsetenv("VANTIRO_VIRTUAL_DRIVES");
    core::DriveRegistry::setRealDriveSource({});
    // The reload comes last: it must see the variable and the drive source already reset, or the
    // file drive would stay listed for later tests.
    core::DriveRegistry::instance().reload();
  }

  // Opens the form with the given file drive as its one recorder. The empty drive source keeps the
  // machine's own drives out, and the registry is reloaded before the form loads.
  FormIsoViewer* openOnFileDrive(const QString& drive) {
    qputenv("VANTIRO_VIRTUAL_DRIVES", drive.toUtf8());
    core::DriveRegistry::setRealDriveSource([] { return QList<core::OpticalDrive>{}; });
    core::DriveRegistry::instance().reload();
    dvdenginex::DVDEngineX::setBackendFactory([] { return dvdenginex::makeBurnEngineBackend(); });
    auto* form = forms::forms().loadAs<FormIsoViewer>("FormIsoViewer");
    shell.form = form;
    // Called directly instead of waiting for the timer; drops are ignored until it has run.
    form->TimerInit_Timer();
    return form;
  }
};

TEST_F(IsoViewerBurnTest, TheDroppedImageIsBurnedUnchangedToAFileDrive) {
  makeFile("tree/Documents/Annual report.pdf", QByteArray(300000, 'p'));
  makeFile("tree/boot/bcd", QByteArray(8192, 'b'));
  makeFile("tree/setup.exe", QByteArray(2 << 20, 's'));
  const QString image = makeImage("tree", "holiday.iso");
  const QString disc = QDir(work).filePath("disc.iso");
  // With a test burn nothing would have to reach the medium, and the comparison below needs the
  // written bytes.
  setOption("Test Burn", false);

  FormIsoViewer* form = openOnFileDrive(QString("stdio:%1,media=dvd+r").arg(disc));
  ASSERT_EQ(form->cboDevices->count(), 1);
  form->addDroppedFiles({image});
  ASSERT_EQ(entries(form), (QStringList{"/boot", "/boot/bcd | 2009-07-14 | 06:26:14 | 8192", "/Documents",
                                        "/Documents/Annual report.pdf | 2009-07-14 | 06:26:14 | 300000",
                                        "/setup.exe | 2009-07-14 | 06:26:14 | 2097152"}));
  form->burnDisc();
  ASSERT_TRUE(QTest::qWaitFor([form] { return !form->DVDEngineX1->isJobRunning(); }, 60000));
  EXPECT_EQ(shell.statusText(), "Burning is Complete!");
  EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
  EXPECT_TRUE(shell.mainVisible);

  QByteArray err;
  // The comparison stops at the image's length, so extra bytes at the end of the medium file do
  // not count as a difference.
  EXPECT_EQ(run("cmp", {"-n", QString::number(QFileInfo(image).size()), image, disc}, nullptr, &err), 0)
      << err.toStdString();
  QByteArray toc;
  // Equal bytes are not the whole check: xorriso must also recognise a session on the medium.
  ASSERT_EQ(run("xorriso", {"-indev", "stdio:" + disc, "-toc"}, &toc, &err), 0) << err.toStdString();
  EXPECT_TRUE(toc.contains("ISO session")) << toc.toStdString();
}

}  // namespace
}  // namespace vantiro::discimage::testing
