/*
 * Answers prompts without opening a dialog: each request is written down in records_, then
 * answered from the front of a queue. The three file prompts share files_, so their answers must
 * be queued in the order the prompts come; message boxes and folder prompts have queues of their
 * own. An empty queue is no error: a message box then gets its first button, and the others count
 * as cancelled.
 */
#include "vantiro/forms/recording_prompts.h"

namespace vantiro::forms {

QStringList RecordingPrompts::messages() const {
  QStringList texts;
  for (const Record& r : records_) {
    if (r.kind == Kind::MessageBox) texts.append(r.message.text);
  }
  return texts;
}

void RecordingPrompts::clear() {
  records_.clear();
  answers_.clear();
  files_.clear();
  folders_.clear();
}

MsgAnswer RecordingPrompts::messageBox(const MessageBoxRequest& request) {
  records_.push_back(Record{Kind::MessageBox, request, {}});
  if (answers_.empty()) return buttonsOf(request.buttons).first();
  const MsgAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

// A queued empty list counts as a cancel, as a missing value does, and is used up too. A returned
// list thus holds at least one path, which openFile and saveFile rely on for first().
std::optional<QStringList> RecordingPrompts::nextFiles(Kind kind, const FileDialogRequest& request) {
  records_.push_back(Record{kind, {}, request});
  if (files_.empty()) return std::nullopt;
  const bool chosen = files_.front().has_value() && !files_.front()->isEmpty();
  const QStringList files = chosen ? *files_.front() : QStringList{};
  files_.pop_front();
  if (!chosen) return std::nullopt;
  return files;
}

std::optional<QString> RecordingPrompts::openFile(const FileDialogRequest& request) {
  const auto files = nextFiles(Kind::OpenFile, request);
  if (!files) return std::nullopt;
  return files->first();
}

QStringList RecordingPrompts::openFiles(const FileDialogRequest& request) {
  return nextFiles(Kind::OpenFiles, request).value_or(QStringList{});
}

std::optional<QString> RecordingPrompts::saveFile(const FileDialogRequest& request) {
  const auto files = nextFiles(Kind::SaveFile, request);
  if (!files) return std::nullopt;
  return files->first();
}

std::optional<QString> RecordingPrompts::browseForFolder(const QString& title, const QString& initialFolder) {
  FileDialogRequest request;
  request.title = title;
  request.initialFolder = initialFolder;
  records_.push_back(Record{Kind::Folder, {}, request});
  if (folders_.empty()) return std::nullopt;
  const auto folder = folders_.front();
  folders_.pop_front();
  return folder;
}

}  // namespace vantiro::forms
