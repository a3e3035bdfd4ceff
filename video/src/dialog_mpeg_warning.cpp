/*
 * Builds a help dialog that pairs three codec links with descriptions of the files they serve, and
 * can highlight one description. showDialogMpegWarning loads the dialog through the form runtime,
 * has videoType choose the line for an extension, then shows it modally. Clicking a link passes
 * its page address to the shared URL opener. The highlight is kept only in the label's style
 * sheet, which markedLine reads back.
 */
#include "vantiro/video/dialog_mpeg_warning.h"

#include "vantiro/core/url_opener.h"
#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/web_pages.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace vantiro::video {

namespace {

// Written by mark and compared in markedLine, so both must use this same text.
constexpr const char* kMarkedStyle = "background-color: #00ff00;";

// A label drawn as a link that runs its action when clicked.
class CodecLink : public QLabel {
 public:
  // The action must not be empty, since calling an empty std::function throws.
  CodecLink(const QString& text, std::function<void()> onClick, QWidget* parent)
      : QLabel(text, parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: #0000ff;"));
    setToolTip(QStringLiteral("Please check"));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label before the release does nothing: on a link 60 pixels wide, a
    // release at x = 75 lies outside rect().
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

DialogMpegWarning::DialogMpegWarning(QWidget* parent) : FormDialog(parent) {
  // No caption of its own: the heading says what it is.
  setWindowTitle(QStringLiteral(" "));
  auto* layout = new QVBoxLayout(this);

  Label1 = namedLabel("Label1", "System Requirements for Video", this);
  QFont heading(QStringLiteral("Arial"));
  heading.setPointSize(14);
  heading.setBold(true);
  Label1->setFont(heading);
  Label1->setAutoFillBackground(true);
  Label1->setStyleSheet(QStringLiteral("background-color: #ffffff; padding: 8px;"));
  layout->addWidget(Label1);

  Label3 = namedLabel("Label3", "These downloads provide the required Codec's to decode:", this);
  Label4 = namedLabel("Label4", " F4V, FLV, AVI, WMV, VOB, MPG, MP4, MOV, and 3GP files encoded in H.264, H.263, H.261.",
                      this);
  layout->addWidget(Label3);
  layout->addWidget(Label4);

  auto* rows = new QGridLayout;
  // Each link shares a grid row with its description, so for a MOV file the marked Label6 sits
  // beside the QuickTime link.
  LabelQT = new CodecLink("QuickTime", [this] { openUrl(shell::kQuickTimeCodecPage); }, this);
  LabelQT->setObjectName("LabelQT");
  LabelDivX = new CodecLink("DivX", [this] { openUrl(shell::kDivXCodecPage); }, this);
  LabelDivX->setObjectName("LabelDivX");
  Label5 = new CodecLink("Flash", [this] { openUrl(shell::kFlashCodecPage); }, this);
  Label5->setObjectName("Label5");
  Label6 = namedLabel("Label6", "MP4, MOV - IPod, IPhone, Video Camera", this);
  Label7 = namedLabel("Label7", "AVI - Camera and Flip video - only the DivX Codec is required", this);
  Label8 = namedLabel("Label8", "FLV - Flash and You Tube", this);
  rows->addWidget(LabelQT, 0, 0);
  rows->addWidget(Label6, 0, 1);
  rows->addWidget(LabelDivX, 1, 0);
  rows->addWidget(Label7, 1, 1);
  rows->addWidget(Label5, 2, 0);
  rows->addWidget(Label8, 2, 1);
  rows->setColumnStretch(1, 1);
  layout->addLayout(rows);

  Label2 = namedLabel("Label2", "Then Reboot your computer.", this);
  layout->addWidget(Label2);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(OKButton);
  layout->addLayout(bottom);
  connect(OKButton, &QPushButton::clicked, this, [this] { forms::forms().unload(this); });
}

// Expects a lower-case extension without its dot: "mov" marks Label6, but "MOV", ".mov" or "wmv"
// marks nothing.
void DialogMpegWarning::videoType(const QString& ext) {
  if (ext == QLatin1String("mov") || ext == QLatin1String("mp4")) {
    mark(Label6);
  } else if (ext == QLatin1String("avi")) {
    mark(Label7);
  } else if (ext == QLatin1String("flv") || ext == QLatin1String("f4v")) {
    mark(Label8);
  }
}

// Replaces the label's whole style sheet, which loses nothing here because the description lines
// are built without one.
void DialogMpegWarning::mark(QLabel* line) { line->setStyleSheet(QString::fromLatin1(kMarkedStyle)); }

// Null while no line is marked; if several are, the first in this order is returned.
QLabel* DialogMpegWarning::markedLine() const {
  for (QLabel* line : {Label6, Label7, Label8}) {
    if (line->styleSheet() == QLatin1String(kMarkedStyle)) return line;
  }
  return nullptr;
}

void DialogMpegWarning::openUrl(const QString& url) { core::urlOpener().openUrl(QUrl(url)); }

void showDialogMpegWarning(const QString& type) {
  auto* dialog = forms::forms().loadAs<DialogMpegWarning>(DialogMpegWarning::kFormName);
  if (!dialog) return;
  // Marked before showing, so the line is already highlighted when the dialog appears; an empty
  // type adds no mark.
  if (!type.isEmpty()) dialog->videoType(type);
  dialog->showModal();
}

}  // namespace vantiro::video
