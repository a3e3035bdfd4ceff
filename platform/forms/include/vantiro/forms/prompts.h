#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantiro::forms {

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
// The button the user pressed; the numbers are the ones the answers always had.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRequest {
  QString text;
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
  QString title;  // empty: the application's name
};

struct FileDialogRequest {
  QString title;
  // Pairs of description and patterns separated by '|', as "ISO file (*.iso)|*.iso".
  QString filter;
  int filterIndex = 1;  // 1-based
  QString initialFolder;
  QString fileName;  // proposed name
  // A save dialog asks before it lets the user choose an existing file.
  bool confirmOverwrite = false;
};

// Every message box, file dialog and folder picker of the program goes
// through the installed Prompts, so a test can answer them and read their texts.
class Prompts {
 public:
  virtual ~Prompts() = default;

  virtual MsgAnswer messageBox(const MessageBoxRequest& request) = 0;
  // The chosen file; nothing when the user cancelled.
  virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
  // The chosen files; empty when the user cancelled.
  virtual QStringList openFiles(const FileDialogRequest& request) = 0;
  virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
  // The chosen folder; nothing when the user cancelled.
  virtual std::optional<QString> browseForFolder(const QString& title, const QString& initialFolder) = 0;

  MsgAnswer messageBox(const QString& text, MsgButtons buttons = MsgButtons::Ok,
                       MsgIcon icon = MsgIcon::None, const QString& title = {}) {
    return messageBox(MessageBoxRequest{text, buttons, icon, title});
  }
};

// The installed service; the real dialogs unless one was installed.
Prompts& prompts();
// Installs `service` (not owned); nullptr restores the real dialogs.
void setPrompts(Prompts* service);

class ScopedPrompts {
 public:
  explicit ScopedPrompts(Prompts& service);
  ~ScopedPrompts();
  ScopedPrompts(const ScopedPrompts&) = delete;
  ScopedPrompts& operator=(const ScopedPrompts&) = delete;

 private:
  Prompts* previous_;
};

// "ISO file (*.iso)|*.iso|All (*.*)|*.*" -> the Qt filters "ISO file (*.iso)", "All (*.*)".
QStringList qtFileFilters(const QString& pipeFilter);

// The folder a file dialog or folder picker opens in: the one asked for, or
// the user's home folder (never the program's working folder).
QString startFolder(const QString& requested);

// The buttons of a set, in their order on the box; the first is the answer a
// box gives when nobody picks.
QList<MsgAnswer> buttonsOf(MsgButtons buttons);

}  // namespace vantiro::forms
