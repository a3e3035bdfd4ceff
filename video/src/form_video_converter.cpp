/*
 * Converts the listed videos to a chosen format and size, one row after another. Convert checks
 * the list, the folder and the codec, then writes the output properties once for the whole job and
 * starts row 1; each conversionComplete starts the next row or ends the job. Rows may carry a
 * start and stop time as their tag, which limits what is taken from that file. The size and rate
 * of "Same as Input" come from the first row and hold for all the others. currentRow,
 * finishedFiles and extension_ carry the job's state between these calls.
 */
#include "vantiro/video/form_video_converter.h"

#include "form_numbers.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/prompts.h"
#include "vantiro/video/custom_video_size_dialog.h"
#include "vantiro/video/edit_video_length_dialog.h"
#include "vantiro/videoedit/video_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace vantiro::video {

namespace {

using forms::MsgButtons;
using forms::MsgIcon;

// These texts are also keys: extensionOf, the click handlers and writeOutputProperties compare
// them literally, so a changed entry must be changed there too.
const QStringList kOutputTypes{"MPEG2", "AVI", "MP4", "QuickTime H264", "Animated-GIF", "WMV 320x240"};
const QStringList kSizes{"Same as Input",    "Custom Size",      "480x320 iPhone",
                         "480x272 PSP",      "720x480 NTSC DVD", "720x576 PAL DVD"};

struct FixedSize {
  const char* text;
  qint16 width;
  qint16 height;
  bool pal;  // 25 frames per second as a 16-bit value; otherwise 29.97
};
// Each text must equal its entry in kSizes, or the lookup misses and no size is written. The last
// two sizes run at 25 frames per second as well.
constexpr FixedSize kFixedSizes[] = {
    {"720x480 NTSC DVD", 720, 480, false},
    {"720x576 PAL DVD", 720, 576, true},
    {"480x272 PSP", 480, 272, true},
    {"480x320 iPhone", 480, 320, true},
};

// Gives null for "Same as Input" and "Custom Size", which callers handle before they look at the
// result. The pointer leads into the static table and stays valid.
const FixedSize* fixedSizeOf(const QString& text) {
  for (const FixedSize& size : kFixedSizes) {
    if (text == QLatin1String(size.text)) return &size;
  }
  return nullptr;
}

}  // namespace

FormVideoConverter::FormVideoConverter(shell::ShellApi& shell, VideoEditFactory makeVideoEdit, QWidget* parent)
    : VideoListForm(shell, std::move(makeVideoEdit),
                    Texts{"video_converter", "Video Converter",
                          "Convert FLV, F4V, AVI, WMV, VOB, MPG, MP4, 3GP and MOV files",
                          "Please load video files only - FLV, F4V AVI, WMV, MP4, MPG, MOV, 3GP",
                          {"Instructions", "", "To add files, drag them into this window",
                           "from the file browser on the right     <----", "",
                           "Double click the video to edit its length"}},
                    parent) {
  ComboOutputType = new QComboBox(this);
  ComboOutputType->setObjectName("ComboOutputType");
  ComboSize = new QComboBox(this);
  ComboSize->setObjectName("ComboSize");
  controlsRow()->addWidget(new QLabel(QStringLiteral("Output"), this));
  controlsRow()->addWidget(ComboOutputType);
  controlsRow()->addSpacing(12);
  controlsRow()->addWidget(new QLabel(QStringLiteral("Size"), this));
  controlsRow()->addWidget(ComboSize);
  controlsRow()->addStretch();
  // The activated signal comes from a user's choice only, not from setCurrentIndex, and also when
  // the same entry is picked again. That lets "Custom Size" open its dialog repeatedly.
  connect(ComboOutputType, &QComboBox::activated, this, [this] { ComboOutputType_Click(); });
  connect(ComboSize, &QComboBox::activated, this, [this] { ComboSize_Click(); });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
}

void FormVideoConverter::onLoad() {
  VideoListForm::onLoad();
  fillOutputTypes();
  fillSizes();
  fillInstructions();
}

void FormVideoConverter::fillOutputTypes() {
  ComboOutputType->clear();
  ComboOutputType->addItems(kOutputTypes);
  ComboOutputType->setCurrentIndex(0);
  // Called by hand because setting the index in code does not raise activated.
  ComboOutputType_Click();
}

void FormVideoConverter::fillSizes() {
  ComboSize->clear();
  ComboSize->addItems(kSizes);
  ComboSize->setCurrentIndex(0);
  ComboSize_Click();
}

void FormVideoConverter::ComboOutputType_Click() {
  const QString type = ComboOutputType->currentText();
  if (type == QLatin1String("WMV 320x240")) {
    // This type has its size in its name, and writeOutputProperties writes no width or height for
    // it, so the size list has no effect.
    ComboSize->setEnabled(false);
  } else if (type != QLatin1String("Animated-GIF")) {
    ComboSize->setEnabled(true);
  }
}

void FormVideoConverter::ComboSize_Click() {
  // The other sizes need no action here: the combo box is read when the job starts.
  if (ComboSize->currentText() != QLatin1String("Custom Size")) return;
  if (auto* dialog = forms::forms().loadAs<CustomVideoSizeDialog>(CustomVideoSizeDialog::kFormName)) {
    dialog->showModal();
  }
}

void FormVideoConverter::ListView1_DblClick() {
  QTreeWidgetItem* row = ListView1->currentItem();
  // A current row need not be selected, so both are tested. Column 1 holds the path, and a row
  // without one has no video whose length could be edited.
  if (!row || !row->isSelected() || row->text(1).isEmpty()) return;
  auto* dialog = forms::forms().loadAs<EditVideoLengthDialog>(EditVideoLengthDialog::kFormName);
  if (!dialog) return;
  // The dialog's video and row are filled in before init() runs, so that it starts with them in
  // place.
  dialog->mSelctedVideo = row->text(1);
  dialog->mLstItem = VideoRowRef(ListView1, row);
  dialog->init();
  dialog->show();
  dialog->raise();
}

QString FormVideoConverter::extensionOf(const QString& outputType) {
  static const QHash<QString, QString> kExtensions{{"MPEG2", ".mpg"}, {"AVI", ".avi"},          {"MP4", ".mp4"},
                                                  {"QuickTime H264", ".mov"}, {"Animated-GIF", ".gif"},
                                                  {"WMV 320x240", ".wmv"}};
  // An unknown type gives an empty extension.
  return kExtensions.value(outputType);
}

void FormVideoConverter::Convert() {
  if (ListView1->rowCount() == 0) {
    forms::prompts().messageBox(QStringLiteral("Please add a Video file first - Thank you"), MsgButtons::Ok,
                                MsgIcon::Information, QStringLiteral("Information"));
    return;
  }
  // The instruction rows make the list non-empty, so the first row's path is what tells whether a
  // video was added.
  if (ListView1->rowPath(1).isEmpty()) {
    forms::prompts().messageBox(QStringLiteral("Please add a video... Thank you"), MsgButtons::Ok,
                                MsgIcon::Information);
    return;
  }
  if (askOutputFolder().isEmpty()) {
    Cancel();
    return;
  }
  // From here the form is busy, so each later refusal has to end the job through Cancel or
  // failWithError and not by a bare return.
  finishConversion(false);

  const QString type = ComboOutputType->currentText();
  // Both types are written through the same output format, so both depend on this ability.
  if ((type == QLatin1String("QuickTime H264") || type == QLatin1String("MP4")) &&
      !VideoEdit1->VideoEditCanHandleQuickTime()) {
    showCodecHelp(QStringLiteral("mov"));
    // Nothing was converted, so the job ends as cancelled.
    Cancel();
    return;
  }
  if (!writeOutputProperties()) {
    failWithError();
    return;
  }
  // Row numbers start at 1, and conversionComplete ends the job when currentRow passes the last
  // one.
  currentRow = 1;
  finishedFiles = 0;
  setTotalProgressRange(ListView1->rowCount());
  convertNextFile();
}

// The control's output properties for the chosen type and size, in the
// order the control expects them and with their automation types.
bool FormVideoConverter::writeOutputProperties() {
  videoedit::VideoEdit& edit = *VideoEdit1;
  const QString type = ComboOutputType->currentText();
  const QString size = ComboSize->currentText();
  // The first video stands for the whole job: if it is 640x360, "Same as Input" makes every output
  // 640x360.
  const QString first = ListView1->rowPath(1);
  const FixedSize* fixed = fixedSizeOf(size);
  // Only what this job writes counts: nothing an earlier job left.
  edit.VideoEditResetProperties();
  const bool sameAsInput = size == QLatin1String("Same as Input");
  const bool custom = size == QLatin1String("Custom Size");
  // Collected with &=, which does not short-circuit: the remaining properties are still written
  // after one is refused, and the caller learns of it at the end.
  bool ok = true;

  auto fixedRate = [&](const FixedSize& s) {
    // The rate's type differs with its value: 25 goes out as a 16-bit integer, 29.97 as a double.
    ok &= s.pal ? edit.setVideoEditFrameRate(qint16{25}) : edit.setVideoEditFrameRate(29.97);
  };
  auto widthHeight = [&](qint16 width, qint16 height) {
    ok &= edit.setVideoEditOutputWidth(width);
    ok &= edit.setVideoEditOutputHeight(height);
  };
  auto firstWidthHeight = [&] {
    // Read into a local so that the width is asked for before the height; C++ leaves the order of
    // two calls within one argument list open.
    const qint16 width = edit.VideoEditGetVideoWidth(first);
    widthHeight(width, edit.VideoEditGetVideoHeight(first));
  };

  // Size and rate for MPEG2 and AVI. It runs last in both branches, so its rate replaces an
  // earlier one: MPEG2 first writes 29.97, and choosing "720x576 PAL DVD" then turns that into 25.
  auto groupA = [&] {
    if (sameAsInput) {
      ok &= edit.setVideoEditFrameRate(edit.VideoEditGetFrameRate(first));
      firstWidthHeight();
    } else if (custom) {
      widthHeight(m_CustomVideoWidth, m_CustomVideoHeight);
      ok &= edit.setVideoEditFrameRate(29.97);
    } else if (fixed) {
      widthHeight(fixed->width, fixed->height);
      fixedRate(*fixed);
    }
  };

  extension_ = extensionOf(type);
  if (type == QLatin1String("MPEG2")) {
    ok &= edit.setVideoEditOutputFormat(int{7});
    ok &= edit.setVideoEditAudioSampleRate(int{44100});
    ok &= edit.setVideoEditFrameRate(29.97);
    ok &= edit.setVideoEditAudioBitRate(int{128000});
    ok &= edit.setVideoEditOption31(qint16{2});
    ok &= edit.setVideoEditVideoBitRate(int{4300000});
    ok &= edit.setVideoEditOption41(true);
    ok &= edit.setVideoEditOption13(qint16{24});
    groupA();
  } else if (type == QLatin1String("AVI")) {
    ok &= edit.setVideoEditOutputFormat(qint16{8});
    ok &= edit.setVideoEditOption3(qint16{3});
    ok &= edit.setVideoEditOption6(qint16{14});
    ok &= edit.setVideoEditOption49(QStringLiteral("320"));
    ok &= edit.setVideoEditOption48(QStringLiteral("44100"));
    groupA();
  } else if (type == QLatin1String("WMV 320x240")) {
    ok &= edit.setVideoEditOutputFormat(int{9});
    ok &= edit.setVideoEditOption2(qint16{12});
  } else if (type == QLatin1String("QuickTime H264") || type == QLatin1String("MP4")) {
    // Kept as a lambda because its place varies: these properties follow the width and height for
    // "Same as Input" but come before them for the other sizes.
    auto format = [&] {
      ok &= edit.setVideoEditOutputFormat(int{10});
      ok &= edit.setVideoEditOption25(type == QLatin1String("MP4") ? qint16{7} : qint16{5});
      ok &= edit.setVideoEditOption26(qint16{0});
      ok &= edit.setVideoEditOption27(qint16{1});
      ok &= edit.setVideoEditOption28(QStringLiteral("44100"));
    };
    if (sameAsInput) {
      firstWidthHeight();
      format();
      ok &= edit.setVideoEditFrameRate(29.97);
    } else {
      format();
      if (custom) {
        ok &= edit.setVideoEditFrameRate(edit.VideoEditGetFrameRate(first));
        widthHeight(m_CustomVideoWidth, m_CustomVideoHeight);
      } else if (fixed) {
        widthHeight(fixed->width, fixed->height);
        fixedRate(*fixed);
      }
    }
  } else if (type == QLatin1String("Animated-GIF")) {
    ok &= edit.setVideoEditOutputFormat(int{11});
    ok &= edit.setVideoEditOption35(qint16{-1});
    ok &= edit.setVideoEditOption36(qint16{256});
    ok &= edit.setVideoEditOption37(qint16{1});
    ok &= edit.setVideoEditOption40(qint16{0});
    ok &= edit.setVideoEditOption39(true);
    // The rate stays at 8 for every size: the branches below write only the GIF's own width and
    // height and leave out fixedRate.
    ok &= edit.setVideoEditFrameRate(qint16{8});
    if (sameAsInput) {
      ok &= edit.setVideoEditGifWidth(edit.VideoEditGetVideoWidth(first));
      ok &= edit.setVideoEditGifHeight(edit.VideoEditGetVideoHeight(first));
    } else if (custom) {
      ok &= edit.setVideoEditGifWidth(m_CustomVideoWidth);
      ok &= edit.setVideoEditGifHeight(m_CustomVideoHeight);
    } else if (fixed) {
      ok &= edit.setVideoEditGifWidth(fixed->width);
      ok &= edit.setVideoEditGifHeight(fixed->height);
    }
  } else {
    // A type without a branch is refused, and Convert then ends the job with an error.
    return false;
  }
  return ok;
}

// Starts the file in currentRow and returns; conversionComplete carries on when it is done. The
// output properties are left as Convert wrote them, and only the timeline is rebuilt.
void FormVideoConverter::convertNextFile() {
  VideoEdit1->VideoEditClearTimeline();
  const QString path = ListView1->rowPath(currentRow);
  const QString tag = ListView1->rowTag(currentRow);
  currentPath = path;

  std::optional<double> start = 0.0;
  std::optional<double> stop;
  if (!tag.isEmpty()) {
    const QStringList parts = tag.split(',');
    // A tag reads "start,stop": "5,12.5" takes the part from 5 to 12.5. A tag without a comma, or
    // with a part that is not a plain number, leaves a value empty and ends in the error below.
    start = parts.size() >= 2 ? toNumber(parts[0]) : std::nullopt;
    stop = parts.size() >= 2 ? toNumber(parts[1]) : std::nullopt;
  } else {
    // The trip through text limits the duration to 15 significant digits, the same form the forms
    // store, and turns a value that is not finite into nothing, because "nan" and "inf" fail the
    // number test.
    stop = toNumber(numberText(VideoEdit1->VideoEditGetDuration(path)));
  }
  if (!start || !stop) {
    failWithError();
    return;
  }

  // The source is read where it is, under its own name, and never touched.
  VideoEdit1->VideoEditAddVideoClip(path, *start, *stop, m_StretchMode);
  // Sound gets the same start and stop as the picture, so the two cover the same stretch of the
  // source.
  VideoEdit1->VideoEditAddAudioClip(path, *start, *stop);

  const QString outputPath = outputPathFor(path, extension_);
  if (!outputMayBeWritten(outputPath)) return;

  if (VideoEdit1->VideoEditConvertTimeline(outputPath)) {
    noteConversionStarted();
  } else {
    // The help is chosen by the source's last three characters in lower case: "clip.MOV" gives
    // "mov".
    showCodecHelp(path.right(3).toLower());
    Cancel();
  }
  // Advanced right after the start, so that conversionComplete already sees the row to do next.
  ++currentRow;
}

void FormVideoConverter::conversionComplete() {
  fillDecoderBar();
  if (currentRow > ListView1->rowCount()) {
    finishConversion(true);
    return;
  }
  convertNextFile();
  // The call above may have ended the job, and then nothing more is counted. The last file does
  // not pass here either, so four rows bring the count to 3.
  if (!isConverting()) return;
  ++finishedFiles;
  setTotalProgressValue(finishedFiles);
}

}  // namespace vantiro::video
