// The DVD maker on the real conversion control, writing its program stream
// to a disk that fills up; the authoring control and the burning kit are the
// scripted ones, since the job must end before either is reached.
#include "dvd_fixture.h"
#include "test_media.h"

#include <QElapsedTimer>

namespace vantiro::video::testing {
namespace {

namespace media = videoedit::testing;

class DvdFullDiskTest : public DvdFormTest {
 public:
  VideoEditFactory videoEditFactory() override { return realVideoEditFactory(); }

  static bool waitIdle(FormVideoDVDConverter* form) {
    QElapsedTimer timer;
    timer.start();
    while (form->isConverting() && timer.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !form->isConverting();
  }
};

// A disk that fills up just before the program stream is whole: ffmpeg
// fails only to write the stream's trailer or to close it, and still ends
// well. The job ends as any failed conversion does (the codec help,
// "Conversion Cancelled"): nothing is authored or burned, and neither
// "output.mpg" nor its part file is left in the work folder.
TEST_F(DvdFullDiskTest, AStreamThatCannotBeWrittenWholeEndsTheJobBeforeTheAuthoring) {
  const QString clip = folder("in") + "/clip.avi";
  ASSERT_TRUE(media::makeClip(clip, {2.0, "320x240", "25", 440, true, true}));
  kit->addDrive(writer("E"));
  const FakeStarBurnDriveSetup blank = *kit->drive("E");
  for (const QString standard : {"DVD-NTSC", "DVD-PAL"}) {
    SCOPED_TRACE(standard.toStdString());
    *kit->drive("E") = blank;
    FormVideoDVDConverter* form = maker();
    const QString work = folder("work-" + standard);
    form->txtVideoDir->setText(work);
    form->ComboOutputType->setCurrentText(standard);
    form->dropFiles({clip});

    // The stream's whole size, from a job with room to spare.
    qint64 whole = 0;
    form->beforeCleanUp = [&](const QString& folder) { whole = QFileInfo(folder + "/output.mpg").size(); };
    form->Convert();
    ASSERT_TRUE(waitIdle(form));
    ASSERT_EQ(shell.statusText(), "Conversion Complete: " + work);
    ASSERT_GT(whole, 8192);
    form->beforeCleanUp = nullptr;
    *kit->drive("E") = blank;  // a blank disc in the tray again

    prompts.clear();
    codecHelpShown.clear();
    control(form).calls.clear();
    const int burns = kitCalls("Burn");
    const auto help = answerCodecHelp();
    {
      // ffmpeg keeps the limit for its life; a file may grow to all of the
      // stream but its last block.
      const media::FileSizeLimit fullDisk(static_cast<rlim_t>(whole - 4096));
      form->Convert();
    }
    ASSERT_TRUE(form->isConverting()) << shown().join('|').toStdString();
    ASSERT_TRUE(waitIdle(form));
    EXPECT_EQ(codecHelpShown.size(), 1);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
    EXPECT_EQ(shell.statusText(), "Conversion Cancelled");
    EXPECT_TRUE(shell.mainVisible);
    EXPECT_TRUE(control(form).calls.isEmpty()) << control(form).calls.join('|').toStdString();
    EXPECT_EQ(kitCalls("Burn"), burns);
    for (const QString& entry : tree(work)) {
      EXPECT_FALSE(entry.contains("output.mpg")) << entry.toStdString();
    }
    forms::forms().unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace vantiro::video::testing
