// The custom size, trim and codec help dialogs.
#include "fake_form_fixture.h"

#include "vantiro/shell/web_pages.h"
#include "vantiro/video/custom_video_size_dialog.h"
#include "vantiro/video/edit_video_length_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace vantiro::video::testing {
namespace {

using DialogsTest = FakeFormTest;

// One text put into a box, what the box holds afterwards, and the messages shown on the way. An
// accepted text stays exactly as typed, blanks included.
struct BoxCase {
  QString typed;
  QString endsAs;
  QStringList messages;
};

// The limit is compared after rounding with halves going to the even number: 1280.5 counts as 1280
// and stays, 1281 is too big. A text that is no number goes back to the default of 720 or 480, one
// that is too big to the maximum. -40 is let through, while -99999 is answered as too big.
TEST_F(DialogsTest, SizeBoxesCheckEveryChange) {
  const QString numbers = "Only numbers are accepted";
  const QString wide = "The video Width is too big - 1280 is the maximum allowed";
  const QString high = "The video Height is too big - 1080 is the maximum allowed";
  const BoxCase widths[] = {
      {"", "720", {numbers}},        {"abc", "720", {numbers}},     {"1,5", "720", {numbers}},
      {"1e3", "720", {numbers}},     {"1920", "1280", {wide}},      {"1280", "1280", {}},
      {"1280.5", "1280.5", {}},      {"1281", "1280", {wide}},      {"99999", "1280", {wide}},
      {"640.5", "640.5", {}},        {"0", "0", {}},                {"-40", "-40", {}},
      {"-99999", "1280", {wide}},    {" 320 ", " 320 ", {}},
  };
  const BoxCase heights[] = {
      {"", "480", {numbers}}, {"1200", "1080", {high}}, {"1080", "1080", {}}, {"1080.5", "1080.5", {}},
  };
  converter();
  auto* dialog = forms::forms().loadAs<CustomVideoSizeDialog>(CustomVideoSizeDialog::kFormName);
  // The two tables differ in length and so in array type; copied into vectors, both pairs have one
  // type and can share the loop.
  for (auto [box, cases] : {std::pair{dialog->txtVideoWidth, std::vector<BoxCase>(std::begin(widths), std::end(widths))},
                            std::pair{dialog->txtVideoHeight, std::vector<BoxCase>(std::begin(heights), std::end(heights))}}) {
    for (const BoxCase& c : cases) {
      box->setText("7");  // a valid start, so every case changes the text
      prompts.clear();
      box->setText(c.typed);
      EXPECT_EQ(box->text(), c.endsAs) << box->objectName().toStdString() << " '" << c.typed.toStdString() << "'";
      EXPECT_EQ(prompts.messages(), c.messages) << "'" << c.typed.toStdString() << "'";
    }
  }
}

// Opens the dialog three times and tells the rounds apart by a counter: OK hides it with its
// entries kept, the close box saves and unloads it, and the third opening meets a new one.
TEST_F(DialogsTest, SizeDialogSavesOnOkAndOnCloseAndKeepsItsEntries) {
  FormVideoConverter* form = converter();
  // Choosing "Custom Size" opens the dialog modally.
  int opened = 0;
  // Runs while the dialog is open. The emit calls below return only once it has closed, so the
  // checks after each of them see what that round saved.
  ModalWatcher watcher([&](QWidget* window) {
    auto* dialog = qobject_cast<CustomVideoSizeDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    ++opened;
    if (opened == 1) {
      EXPECT_EQ(dialog->cboFrameRate->currentText(), "29.97");
      EXPECT_EQ(dialog->cboFrameRate->count(), 8);
      // Halves go to the even number when saved: 641.5 becomes 642 and 360.5 becomes 360, as
      // checked after the first round.
      dialog->txtVideoWidth->setText("641.5");
      dialog->txtVideoHeight->setText("360.5");
      // The stretch mode is one less than the number in the button's name: this one saves 1,
      // optaspect4 saves 3 and optaspect1 saves 0.
      dialog->optaspect2->setChecked(true);
      dialog->OKButton->click();
    } else if (opened == 2) {
      // The last entries are still there; the close box saves them too.
      EXPECT_EQ(dialog->txtVideoWidth->text(), "641.5");
      EXPECT_TRUE(dialog->optaspect2->isChecked());
      dialog->txtVideoWidth->setText("320");
      dialog->optaspect4->setChecked(true);
      dialog->close();
    } else {
      // Unloaded by its close box: it starts again from its designed state.
      EXPECT_EQ(dialog->txtVideoWidth->text(), "720");
      EXPECT_TRUE(dialog->optaspect1->isChecked());
      dialog->OKButton->click();
    }
  });
  // Only selects the entry. The dialog opens on activated, which has to be emitted separately
  // because Qt does not send it for a change made in code.
  form->ComboSize->setCurrentText("Custom Size");
  emit form->ComboSize->activated(form->ComboSize->currentIndex());
  EXPECT_EQ(form->m_CustomVideoWidth, 642);
  EXPECT_EQ(form->m_CustomVideoHeight, 360);
  EXPECT_EQ(form->m_StretchMode, 1);
  EXPECT_NE(forms::forms().find(CustomVideoSizeDialog::kFormName), nullptr);  // hidden, not unloaded

  emit form->ComboSize->activated(form->ComboSize->currentIndex());  // the same choice opens it again
  EXPECT_EQ(form->m_CustomVideoWidth, 320);
  EXPECT_EQ(form->m_StretchMode, 3);
  // Finishes the unload begun by the close box; until the posted delete is delivered the old
  // dialog still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(forms::forms().find(CustomVideoSizeDialog::kFormName), nullptr);

  // The values saved here are the dialog's designed ones, since the third round clicks OK without
  // typing anything.
  emit form->ComboSize->activated(form->ComboSize->currentIndex());
  EXPECT_EQ(form->m_CustomVideoWidth, 720);
  EXPECT_EQ(form->m_CustomVideoHeight, 480);
  EXPECT_EQ(form->m_StretchMode, 0);
  EXPECT_EQ(opened, 3);
}

// The form and its two files are made on the first open() and reused after that, so a test can
// move between rows of one list and compare their tags.
class TrimDialogTest : public FakeFormTest {
 protected:
  // The converter with two 100.4 s files, and the trim dialog opened on `row`.
  EditVideoLengthDialog* open(int row) {
    if (!form) {
      form = converter();
      paths = listFiles(form, {"one.avi", "two.avi"});
    }
    form->ListView1->setCurrentItem(form->ListView1->row(row));
    form->ListView1->row(row)->setSelected(true);
    // Loaded before the double click so that its preview can be given the durations first; the
    // double click then shows this same dialog.
    auto* dialog = forms::forms().loadAs<EditVideoLengthDialog>(EditVideoLengthDialog::kFormName);
    auto& edit = *static_cast<FakeVideoEdit*>(dialog->VideoEdit1);
    // The dialog has a video control of its own, so the media scripted on the converter's control
    // would not reach it.
    for (const QString& path : paths) edit.media[path] = {100.4, 320, 240, 25.0, true};
    // The row has been made both current and selected above, as a real double click would leave
    // it.
    form->ListView1_DblClick();
    return dialog;
  }
  static FakeVideoEdit& edit(EditVideoLengthDialog* dialog) { return *static_cast<FakeVideoEdit*>(dialog->VideoEdit1); }

  FormVideoConverter* form = nullptr;
  QStringList paths;
};

// The duration of 100.4 rounds to 100, and so do the typed times, with halves going to the even
// number. 100.5 therefore passes as 100, while 100.6 and 101 count as 101 and are refused. A
// refused start goes back to 0, a refused stop to the unrounded 100.4.
TEST_F(TrimDialogTest, TimeBoxesCheckAgainstTheRoundedDuration) {
  const QString numbers = "Only numbers are accepted";
  const QString startBig = "The video Start Time is too big";
  const QString stopBig = "The video StopTime is too big";
  EditVideoLengthDialog* dialog = open(1);
  EXPECT_TRUE(dialog->isVisible());
  // Not being modal, the dialog leaves the list open to changes, which is the situation the
  // removed-row test builds on.
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->TextBoxStopTime->text(), "100.4");
  const BoxCase starts[] = {
      {"abc", "0", {numbers}}, {"", "0", {numbers}},         {"50", "50", {}},
      {"100.5", "100.5", {}},  {"101", "0", {startBig}},      {"40000", "0", {startBig}},
  };
  const BoxCase stops[] = {
      {"100", "100", {}},           {"100.5", "100.5", {}},          {"100.6", "100.4", {stopBig}},
      {"101", "100.4", {stopBig}},  {"abc", "100.4", {numbers}},     {"99999", "100.4", {stopBig}},
      {"5", "5", {}},
  };
  for (auto [box, cases] :
       {std::pair{dialog->TextBoxStartTime, std::vector<BoxCase>(std::begin(starts), std::end(starts))},
        std::pair{dialog->TextBoxStopTime, std::vector<BoxCase>(std::begin(stops), std::end(stops))}}) {
    for (const BoxCase& c : cases) {
      // A valid value in both boxes, and different from every case, so that typing the case is
      // always a change of text.
      box->setText("1");
      prompts.clear();
      box->setText(c.typed);
      EXPECT_EQ(box->text(), c.endsAs) << box->objectName().toStdString() << " '" << c.typed.toStdString() << "'";
      EXPECT_EQ(prompts.messages(), c.messages) << "'" << c.typed.toStdString() << "'";
    }
  }
}

TEST_F(TrimDialogTest, OkWritesTheTagCancelEmptiesItAndTheStartTextStays) {
  EditVideoLengthDialog* dialog = open(1);
  dialog->TextBoxStartTime->setText("10");
  dialog->TextBoxStopTime->setText("20.5");
  dialog->OKButton->click();
  // The tag is the two texts joined by a comma, in the form that the converter later reads as
  // start and stop.
  EXPECT_EQ(form->ListView1->rowTag(1), "10,20.5");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_NE(forms::forms().find(EditVideoLengthDialog::kFormName), nullptr);

  // The second row: the start box keeps "10", the stop box shows its duration.
  EXPECT_EQ(open(2), dialog);
  EXPECT_EQ(dialog->TextBoxStartTime->text(), "10");
  EXPECT_EQ(dialog->TextBoxStopTime->text(), "100.4");
  // Accepted with nothing typed for this row, so its tag joins the start left over from row 1 with
  // its own full length.
  dialog->OKButton->click();
  EXPECT_EQ(form->ListView1->rowTag(2), "10,100.4");

  open(1);
  // Cancel does more than close: it empties the tag of the row the dialog was opened on, and
  // leaves the other row's tag alone.
  dialog->CancelButton->click();
  EXPECT_EQ(form->ListView1->rowTag(1), "");
  EXPECT_EQ(form->ListView1->rowTag(2), "10,100.4");
}

// The dialog belongs to the row it was opened on, not to a position in the list. Neither button
// may touch a new row that has taken the removed one's place.
TEST_F(TrimDialogTest, ARowRemovedMeanwhileGetsNothing) {
  EditVideoLengthDialog* dialog = open(2);
  form->ListView1->row(2)->setSelected(true);
  form->Remove();
  form->dropFiles({paths[1]});  // a new row in the same place
  dialog->OKButton->click();
  EXPECT_EQ(form->ListView1->rowTag(2), "");
  // Cancel empties a tag, so the new row needs one first; otherwise a wrong hit would go
  // unnoticed.
  VideoFileList::setTagOf(form->ListView1->row(2), "5,6");
  dialog->CancelButton->click();
  EXPECT_EQ(form->ListView1->rowTag(2), "5,6");
  EXPECT_EQ(form->ListView1->rowCount(), 2);
  // OK only hides the dialog, so it can be clicked once more after its row has gone with the whole
  // list.
  open(1)->OKButton->click();
  form->RemoveAll();
  dialog->OKButton->click();  // no rows at all
  EXPECT_FALSE(dialog->isVisible());
}

// Does not use open(), which loads the dialog itself and would make the final check meaningless.
TEST_F(TrimDialogTest, DoubleClickOnAnInstructionRowOpensNothing) {
  FormVideoConverter* converterForm = converter();
  converterForm->ListView1->setCurrentItem(converterForm->ListView1->row(1));
  converterForm->ListView1->row(1)->setSelected(true);
  converterForm->ListView1_DblClick();
  EXPECT_EQ(forms::forms().find(EditVideoLengthDialog::kFormName), nullptr);
}

TEST_F(TrimDialogTest, PlayPauseStopDriveThePreview) {
  EditVideoLengthDialog* dialog = open(1);
  FakeVideoEdit& preview = edit(dialog);
  const QString clip = paths[0];
  // Clears both logs, runs one action and returns what it caused. Property writes are listed ahead
  // of method calls whatever their real order, so only the order within each group is checked.
  auto steps = [&](const std::function<void()>& act) {
    preview.calls.clear();
    preview.propertyWrites.clear();
    act();
    QStringList made;
    for (const auto& write : preview.propertyWrites) made << QStringLiteral("%1=%2").arg(write.name, write.value.toString());
    for (const auto& call : preview.calls) {
      // Duration queries are left out, as they change nothing in the preview and would only
      // clutter the expected lists.
      if (call.method == "VideoEditGetDuration") continue;
      QStringList arguments;
      for (const QVariant& argument : call.arguments) arguments << argument.toString();
      made << call.method + "(" + arguments.join(',') + ")";
    }
    return made;
  };
  // A fresh Play rebuilds the timeline with the whole clip, from 0 to 100.4, before the preview
  // starts.
  EXPECT_EQ(steps([&] { dialog->btnPlay->click(); }),
            QStringList({"VideoEditOutputFormat=5", "VideoEditOption23=false", "VideoEditClearTimeline()",
                         "VideoEditAddVideoClip(" + clip + ",0,100.4,1)", "VideoEditAddAudioClip(" + clip + ",0,100.4)",
                         "VideoEditPlayPreview()"}));
  preview.firePreviewPosition(12.5);
  EXPECT_EQ(dialog->LabelTime->text(), "12.5");
  EXPECT_EQ(steps([&] { dialog->btnPause->click(); }), QStringList{"VideoEditPausePreview()"});
  // Resuming leaves the timeline alone: no clear and no new clips, just the one call.
  EXPECT_EQ(steps([&] { dialog->btnPlay->click(); }), QStringList{"VideoEditResumePreview()"});
  // Pause, Stop, Play: the paused flag survives Stop, so Play resumes once...
  preview.firePreviewPosition(20.25);
  steps([&] { dialog->btnPause->click(); });
  // The position last reported before the pause is kept as text, 20.25 here.
  EXPECT_EQ(dialog->resumePosition(), "20.25");
  EXPECT_EQ(steps([&] { dialog->btnStop->click(); }), QStringList{"VideoEditStop()"});
  EXPECT_TRUE(dialog->isPaused());
  EXPECT_EQ(steps([&] { dialog->btnPlay->click(); }), QStringList{"VideoEditResumePreview()"});
  // ...and the next Play starts from 0 again.
  EXPECT_EQ(steps([&] { dialog->btnPlay->click(); }).mid(3, 1),
            QStringList{"VideoEditAddVideoClip(" + clip + ",0,100.4,1)"});
  // The new length: from the start box to the stop box, the format left alone.
  dialog->TextBoxStartTime->setText("3");
  dialog->TextBoxStopTime->setText("7.5");
  EXPECT_EQ(steps([&] { dialog->btnPlayNewLength->click(); }),
            QStringList({"VideoEditOption23=false", "VideoEditClearTimeline()",
                         "VideoEditAddVideoClip(" + clip + ",3,7.5,1)", "VideoEditAddAudioClip(" + clip + ",3,7.5)",
                         "VideoEditPlayPreview()"}));
}

// Marking is case-sensitive: "mov" marks a line and "MOV" does not, so callers pass the extension
// in lower case, as isVideoFile does.
TEST_F(DialogsTest, CodecHelpMarksOneLineAndOpensTheCodecPages) {
  struct Case {
    const char* type;
    const char* marked;  // object name, "" none
  };
  const Case cases[] = {{"mov", "Label6"}, {"mp4", "Label6"}, {"avi", "Label7"}, {"flv", "Label8"},
                        {"f4v", "Label8"}, {"MOV", ""},       {"wmv", ""},       {"", ""}};
  for (const Case& c : cases) {
    auto* help = forms::forms().loadAs<DialogMpegWarning>(DialogMpegWarning::kFormName);
    help->videoType(c.type);
    EXPECT_EQ(help->markedLine() ? help->markedLine()->objectName() : QString(), c.marked) << c.type;
    // Each case gets a new dialog, so a line marked for one type cannot be mistaken for the mark
    // of the next.
    forms::forms().unload(help);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  auto* help = forms::forms().loadAs<DialogMpegWarning>(DialogMpegWarning::kFormName);
  help->show();
  EXPECT_EQ(help->Label1->text(), "System Requirements for Video");
  EXPECT_EQ(help->Label4->text(), " F4V, FLV, AVI, WMV, VOB, MPG, MP4, MOV, and 3GP files encoded in H.264, H.263, H.261.");
  EXPECT_EQ(help->LabelQT->toolTip(), "Please check");
  // The clicks follow the order of the expected pages, so a link tied to the wrong page fails the
  // comparison.
  for (QLabel* link : {help->Label5, help->LabelQT, help->LabelDivX}) QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(opener.opened, QList<QUrl>({QUrl(shell::kFlashCodecPage), QUrl(shell::kQuickTimeCodecPage),
                                        QUrl(shell::kDivXCodecPage)}));
  EXPECT_TRUE(help->isVisible());  // links leave it open
  // Marks a line just before closing, which gives the last check something to find if a mark were
  // carried over to the next dialog.
  help->videoType("avi");
  help->OKButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(forms::forms().find(DialogMpegWarning::kFormName), nullptr);
  // The next showing starts unmarked.
  EXPECT_EQ(forms::forms().loadAs<DialogMpegWarning>(DialogMpegWarning::kFormName)->markedLine(), nullptr);
}

}  // namespace
}  // namespace vantiro::video::testing
