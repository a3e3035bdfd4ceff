#pragma once

#include "vantiro/forms/prompts.h"

#include <QList>

#include <deque>
#include <optional>
#include <vector>

namespace vantiro::forms {

// A Prompts for tests: records every request and answers from a script.
// Unscripted message boxes answer with their first button; unscripted file
// and folder dialogs are cancelled.
class RecordingPrompts : public Prompts {
 public:
  enum class Kind { MessageBox, OpenFile, OpenFiles, SaveFile, Folder };
  struct Record {
    Kind kind;
    MessageBoxRequest message;  // for message boxes
    FileDialogRequest file;     // for file dialogs; title and initialFolder for folders
  };

  void answerNext(MsgAnswer answer) { answers_.push_back(answer); }
  void chooseNextFiles(const QStringList& files) { files_.push_back(files); }
  void chooseNextFile(const QString& file) { files_.push_back(QStringList{file}); }
  void cancelNextFile() { files_.push_back(std::nullopt); }
  void chooseNextFolder(const QString& folder) { folders_.push_back(folder); }
  void cancelNextFolder() { folders_.push_back(std::nullopt); }

  const std::vector<Record>& records() const { return records_; }
  // The texts of the message boxes shown, in order.
  QStringList messages() const;
  void clear();

  MsgAnswer messageBox(const MessageBoxRequest& request) override;
  std::optional<QString> openFile(const FileDialogRequest& request) override;
  QStringList openFiles(const FileDialogRequest& request) override;
  std::optional<QString> saveFile(const FileDialogRequest& request) override;
  std::optional<QString> browseForFolder(const QString& title, const QString& initialFolder) override;

 private:
  std::optional<QStringList> nextFiles(Kind kind, const FileDialogRequest& request);

  std::vector<Record> records_;
  std::deque<MsgAnswer> answers_;
  std::deque<std::optional<QStringList>> files_;
  std::deque<std::optional<QString>> folders_;
};

}  // namespace vantiro::forms
