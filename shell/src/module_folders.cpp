/*
 * Turns a numeric folder id into the path of the matching user folder, by way of Qt's standard
 * locations. When an id is unknown or its folder is absent, the user gets a message box and the
 * caller an empty string, so callers test for an empty result and need no message of their own.
 */
#include "vantiro/shell/module_folders.h"

#include "vantiro/forms/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace vantiro::shell {

namespace {

std::optional<QStandardPaths::StandardLocation> locationOf(int csidl) {
  switch (csidl) {
    case Csidl::Desktop:
    case Csidl::DesktopDirectory: return QStandardPaths::DesktopLocation;
    case Csidl::Personal: return QStandardPaths::DocumentsLocation;
    case Csidl::MyMusic: return QStandardPaths::MusicLocation;
    case Csidl::MyVideo: return QStandardPaths::MoviesLocation;
    case Csidl::MyPictures: return QStandardPaths::PicturesLocation;
    case Csidl::Profile: return QStandardPaths::HomeLocation;
    default: return std::nullopt;
  }
}

QString refuse(const char* text) {
  forms::prompts().messageBox(QString::fromLatin1(text), forms::MsgButtons::Ok);
  return {};
}

}  // namespace

QString GetSpecialFolderPath(int csidl) {
  const auto location = locationOf(csidl);
  if (!location) return refuse("Folder Not Valid on this OS");
  const QString path = QStandardPaths::writableLocation(*location);
  if (path.isEmpty()) return refuse("Folder Not Valid on this OS");
  // Qt may name a standard folder that has not been created yet, so a path that is not empty still
  // has to be checked on disk.
  if (!QFileInfo(path).isDir()) return refuse("Folder Does Not Exist");
  return QDir::cleanPath(path);
}

}  // namespace vantiro::shell
