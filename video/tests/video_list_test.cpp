// The video-list base: drops, the video-file test, path helpers, row removal.
#include "fake_form_fixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace vantiro::video::testing {
namespace {

// Tests the list behaviour shared by the video and audio converter forms: which dropped files are
// taken, how rows are added and removed, how paths are split, and what closing a form does to a
// running job. Files are really created on disk, then passed to dropFiles() or sent as Qt drag
// events. The outcome is read from the list rows, the recorded prompts and the codec help records.
class VideoListTest : public FakeFormTest {
 protected:
  static QStringList rowTexts(const VideoListForm* form) {
    QStringList texts;
    // Rows are numbered from 1, so the loop includes rowCount() itself.
    for (int row = 1; row <= form->ListView1->rowCount(); ++row) texts << form->ListView1->rowText(row);
    return texts;
  }
};

// Runs every case on both forms. Extensions match in any letter case, and a bare "mkv" without a
// dot is refused. MP4 and MOV depend on QuickTime: without it the file gets the usual warning and
// the codec help as well, with the matching line marked.
TEST_F(VideoListTest, DropsAcceptVideosAndRefuseTheRest) {
  auto watcher = answerCodecHelp();
  const QString videoRefused = "Please load video files only - FLV, F4V AVI, WMV, MP4, MPG, MOV, 3GP";
  const QString audioRefused = "Please load video files only - FLV AVI, WMV, MP4, MPG, 3GP";
  struct Case {
    QString name;
    bool quickTime;
    bool accepted;
    QString codecLine;  // the line the codec help marks, when it shows
  };
  const Case cases[] = {
      {"folder.avi", true, false, {}},  // a folder: skipped silently
      {"a.txt", true, false, {}},
      {"A.MPEG", true, true, {}},
      {"clip.Flv", true, true, {}},
      {"clip.3gp", true, true, {}},
      {"x.wm", true, true, {}},
      {"clip.vob", true, true, {}},
      {"clip.f4v", true, true, {}},
      {"clip.WMV", true, true, {}},
      {"clip.mp4", true, true, {}},
      {"clip.mov", true, true, {}},
      {"clip.mp4", false, false, "MP4, MOV - IPod, IPhone, Video Camera"},
      {"clip.MOV", false, false, "MP4, MOV - IPod, IPhone, Video Camera"},
      {"mkv", true, false, {}},
  };
  for (bool audio : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((c.name + (audio ? " (audio)" : "") + (c.quickTime ? "" : " without QuickTime")).toStdString());
      prompts.clear();
      codecHelpShown.clear();
      // The two helpers return different form types, so one side is cast to the shared base to
      // give the conditional a common type.
      VideoListForm* form = audio ? static_cast<VideoListForm*>(audioConverter()) : converter();
      fake(form).quickTimeAnswer = c.quickTime;
      const QString path = QDir(folder("drop")).filePath(c.name);
      if (c.name == "folder.avi") {
        // A real directory with a video extension shows that the name alone does not get a path
        // into the list.
        QDir().mkpath(path);
      } else {
        writeFile(path);
      }
      form->dropFiles({path});
      QCoreApplication::processEvents();
      // A fresh form starts with instruction rows, so zero rows after a refusal means that even a
      // refused drop clears them.
      EXPECT_EQ(form->ListView1->rowCount(), c.accepted ? 1 : 0);
      if (c.accepted) {
        EXPECT_EQ(form->ListView1->rowPath(1), path);
      }
      // A folder is refused without a warning, so it is left out although it is not accepted.
      const bool warned = !c.accepted && c.name != "folder.avi";
      EXPECT_EQ(prompts.messages(), warned ? QStringList{audio ? audioRefused : videoRefused} : QStringList{});
      if (warned) {
        EXPECT_EQ(prompts.records().back().message.title, "Warning");
      }
      EXPECT_EQ(codecHelpShown, c.codecLine.isEmpty() ? QStringList{} : QStringList{c.codecLine});
      forms::forms().unload(form);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

TEST_F(VideoListTest, FirstDropClearsTheInstructionsLaterDropsAppend) {
  FormVideoConverter* form = converter();
  const QString in = folder("in");
  const QStringList first{writeFile(in + "/one.avi"), writeFile(in + "/two.mpg")};
  // A real drop through the list, as the browser pane sends it.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(first[0]), QUrl::fromLocalFile(first[1])});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Drag events go to the viewport, which is the widget that receives them in a Qt scroll area.
  // The enter event has to be accepted first, as Qt delivers a drop only to a widget that took the
  // drag.
  QCoreApplication::sendEvent(form->ListView1->viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->ListView1->viewport(), &drop);
  EXPECT_EQ(rowTexts(form), QStringList({"one.avi", "two.mpg"}));
  form->dropFiles({first[0]});  // duplicates are kept
  EXPECT_EQ(rowTexts(form), QStringList({"one.avi", "two.mpg", "one.avi"}));
  EXPECT_EQ(form->ListView1->rowPath(3), first[0]);
  EXPECT_EQ(form->ListView1->rowTag(3), "");
}

// Removing without a selection must leave all six instruction rows; with one row selected, just
// that row goes and the other five keep their order.
TEST_F(VideoListTest, RemoveTakesTheSelectedRowRemoveAllEverything) {
  FormVideoConverter* form = converter();
  form->Remove();  // nothing selected: nothing happens
  EXPECT_EQ(form->ListView1->rowCount(), 6);
  form->ListView1->row(3)->setSelected(true);
  form->Remove();
  EXPECT_EQ(rowTexts(form), QStringList({"Instructions", "", "from the file browser on the right     <----", "",
                                         "Double click the video to edit its length"}));
  form->RemoveAll();
  EXPECT_EQ(form->ListView1->rowCount(), 0);
}

// The last path item is whatever follows the final slash: the whole text when there is none, and
// nothing when the path ends in one. A missing path counts as not being a directory.
TEST_F(VideoListTest, PathHelpers) {
  EXPECT_EQ(VideoListForm::GetLastPathItem("/home/u/clip.avi"), "clip.avi");
  EXPECT_EQ(VideoListForm::GetLastPathItem("clip.avi"), "clip.avi");
  EXPECT_EQ(VideoListForm::GetLastPathItem("/home/u/"), "");
  EXPECT_EQ(VideoListForm::GetLastPathItem("a\\b.avi"), "a\\b.avi");  // a backslash is part of a Linux name
  EXPECT_TRUE(VideoListForm::IsPathDirectory(folder("dir")));
  EXPECT_FALSE(VideoListForm::IsPathDirectory(writeFile(folder("dir") + "/f.avi")));
  EXPECT_FALSE(VideoListForm::IsPathDirectory(folder("dir") + "/missing"));
}

TEST_F(VideoListTest, ClosingTheFormMidJobStopsTheControl) {
  FormVideoConverter* form = converter();
  listFiles(form, {"a.avi"});
  prompts.chooseNextFolder(folder("out"));
  // No completion is fired afterwards, so the job is still running when the form is unloaded.
  form->Convert();
  ASSERT_TRUE(form->isConverting());
  FakeVideoEdit& edit = fake(form);
  // Checked before unloading, to prove that the stop call found later comes from closing the form
  // and not from starting the job.
  EXPECT_FALSE(edit.methodNames().contains("VideoEditStop"));
  // A running job must not block the close: unload() has to report success.
  EXPECT_TRUE(forms::forms().unload(form, forms::UnloadMode::MdiForm));
  EXPECT_TRUE(edit.methodNames().contains("VideoEditStop"));
  EXPECT_TRUE(shell.mainVisible);
  // Keep the checks on edit above this line, since the control may go away with its form. The
  // status dialog is looked up only afterwards, once pending deletes have been carried out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(statusDialog(), nullptr);
}

}  // namespace
}  // namespace vantiro::video::testing
