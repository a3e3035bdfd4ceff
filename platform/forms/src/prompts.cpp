#include "vantiro/forms/prompts.h"

#include "vantiro/forms/file_icons.h"
#include "vantiro/forms/form_runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QWindow>

namespace vantiro::forms {

QList<MsgAnswer> buttonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return {MsgAnswer::Ok};
    case MsgButtons::OkCancel: return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
  }
  return {MsgAnswer::Ok};
}

QStringList qtFileFilters(const QString& pipeFilter) {
  QStringList result;
  const QStringList parts = pipeFilter.split('|');
  static const QRegularExpression trailingPatterns(R"(\s*\([^()]*\)\s*$)");
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    description.remove(trailingPatterns);
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(';', ' ');
    result.append(QStringLiteral("%1 (%2)").arg(description, patterns));
  }
  return result;
}

QString startFolder(const QString& requested) { return requested.isEmpty() ? QDir::homePath() : requested; }

namespace {

QMessageBox::StandardButton standardButton(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Ok: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Abort: return QMessageBox::Abort;
    case MsgAnswer::Retry: return QMessageBox::Retry;
    case MsgAnswer::Ignore: return QMessageBox::Ignore;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

QString titleOrApplication(const QString& title) {
  return title.isEmpty() ? QApplication::applicationName() : title;
}

// A shown window the prompt can open over: one that is not a form on its way out.
bool canAnchor(QWidget* window) {
  if (!window || !window->isVisible()) return false;
  for (Form* form : forms().loadedForms()) {
    if (form->widget() == window) return !form->isUnloading() && !form->isUnloaded();
  }
  return true;
}

// The window a prompt opens over: the active window, else the first shown form
// (the main window in the program), else none.
QWindow* anchorWindow() {
  QWidget* candidate = QApplication::activeWindow();
  if (!canAnchor(candidate)) {
    candidate = nullptr;
    for (Form* form : forms().loadedForms()) {
      QWidget* window = form->widget() ? form->widget()->window() : nullptr;
      if (canAnchor(window)) {
        candidate = window;
        break;
      }
    }
  }
  return candidate ? candidate->windowHandle() : nullptr;
}

// A prompt is never a child of another window: any window may be unloaded
// (deleted later) while the prompt's own event loop runs, and a parent's
// deletion would free the prompt under its exec(). It stays on top of the
// window it opens over as that window's transient, which Qt drops by itself
// when the window goes, and exec() keeps it application modal as before.
void openOverAnchor(QDialog& dialog) {
  QWindow* anchor = anchorWindow();
  if (!anchor) return;
  dialog.winId();  // gives the dialog its window handle
  dialog.windowHandle()->setTransientParent(anchor);
}

constexpr QChar kBreakOpportunity(0x200b);  // zero width space

// A word wider than half the screen (a long path or file name has no blank to
// wrap at) gets a break opportunity between each of its characters, so the box
// wraps it instead of growing past the screen.
QString breakableText(const QString& text, const QFontMetrics& metrics, int widest) {
  static const QRegularExpression word(QStringLiteral("\\S+"));
  QString result;
  qsizetype done = 0;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (metrics.horizontalAdvance(match.captured()) <= widest) continue;
    result += text.mid(done, match.capturedStart() - done);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, match.captured());
    qsizetype from = 0;
    for (qsizetype to = characters.toNextBoundary(); to > 0; to = characters.toNextBoundary()) {
      if (from > 0) result += kBreakOpportunity;
      result += match.captured().mid(from, to - from);
      from = to;
    }
    done = match.capturedEnd();
  }
  return done == 0 ? text : result + text.mid(done);
}

// The text as the box shows it, without the break opportunities it was given.
QString withoutBreakOpportunities(QString text) { return text.remove(kBreakOpportunity); }

// A message box whose Ctrl+C puts its text on the clipboard, as shown: Qt's box
// does so only on some platforms, and the program's texts ask for it ("To copy
// this message press Ctrl - C"). The text alone, without title or buttons. A
// selection, where the style lets the user make one in the text, is copied
// instead; the text's own label would copy it with its break opportunities.
class CopyableMessageBox final : public QMessageBox {
 public:
  CopyableMessageBox(Icon icon, const QString& title, const QString& text) : QMessageBox(icon, title, text) {
    if (QLabel* label = textLabel()) label->installEventFilter(this);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      copyText();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
      copyText();
      return true;
    }
    return QMessageBox::eventFilter(watched, event);
  }

 private:
  QLabel* textLabel() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

  void copyText() const {
    const QLabel* label = textLabel();
    const QString copied = label && label->hasSelectedText() ? label->selectedText() : text();
    QGuiApplication::clipboard()->setText(withoutBreakOpportunities(copied));
  }
};

// A file dialog that opens in `folder` and shows icons and types by name, so
// it never reads the files it lists. The provider is set before the dialog
// goes to the folder, which the stock one would already read. Qt's own
// dialog, as a desktop's dialog would not take the provider.
void prepareFileDialog(QFileDialog& dialog, const QString& folder) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&fileIcons());
  // As the dialog's constructor does: a folder that is not there yet opens
  // its parent with the missing name proposed.
  const QString start = startFolder(folder);
  if (QFileInfo(start).isDir()) {
    dialog.setDirectory(start);
  } else {
    dialog.selectFile(start);
  }
  openOverAnchor(dialog);
}

class QtPrompts final : public Prompts {
 public:
  MsgAnswer messageBox(const MessageBoxRequest& request) override {
    CopyableMessageBox box(standardIcon(request.icon), titleOrApplication(request.title), request.text);
    openOverAnchor(box);
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (screen) box.setText(breakableText(request.text, box.fontMetrics(), screen->availableGeometry().width() / 2));
    const QList<MsgAnswer> answers = buttonsOf(request.buttons);
    for (MsgAnswer answer : answers) box.addButton(standardButton(answer));
    box.setDefaultButton(standardButton(answers.first()));
    const int pressed = box.exec();
    for (MsgAnswer answer : answers) {
      if (pressed == standardButton(answer)) return answer;
    }
    // Closed without a button: the box's cancel answer, or its only button.
    return answers.contains(MsgAnswer::Cancel) ? MsgAnswer::Cancel : answers.last();
  }

  std::optional<QString> openFile(const FileDialogRequest& request) override {
    const QStringList files = run(request, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    if (files.isEmpty()) return std::nullopt;
    return files.first();
  }

  QStringList openFiles(const FileDialogRequest& request) override {
    return run(request, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
  }

  std::optional<QString> saveFile(const FileDialogRequest& request) override {
    const QStringList files = run(request, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    if (files.isEmpty()) return std::nullopt;
    return files.first();
  }

  std::optional<QString> browseForFolder(const QString& title, const QString& initialFolder) override {
    QFileDialog dialog(nullptr, title);
    prepareFileDialog(dialog, initialFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString folder = dialog.selectedFiles().first();
    if (folder.isEmpty()) return std::nullopt;
    return folder;
  }

 private:
  static QStringList run(const FileDialogRequest& request, QFileDialog::AcceptMode accept,
                         QFileDialog::FileMode mode) {
    QFileDialog dialog(nullptr, request.title);
    prepareFileDialog(dialog, request.initialFolder);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    const QStringList filters = qtFileFilters(request.filter);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      const int index = request.filterIndex - 1;
      if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
  }
};

Prompts*& installed() {
  static Prompts* service = nullptr;
  return service;
}

}  // namespace

Prompts& prompts() {
  static QtPrompts real;
  Prompts* service = installed();
  return service ? *service : real;
}

void setPrompts(Prompts* service) { installed() = service; }

ScopedPrompts::ScopedPrompts(Prompts& service) : previous_(installed()) { setPrompts(&service); }

ScopedPrompts::~ScopedPrompts() { setPrompts(previous_); }

}  // namespace vantiro::forms
