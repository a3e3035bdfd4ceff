#pragma once

#include <QString>

namespace vantiro::shell {

// Shell special folders by their CSIDL numbers.
namespace Csidl {
constexpr int Desktop = 0;
constexpr int Personal = 5;  // the user's documents folder, the one every caller asks for
constexpr int MyMusic = 13;
constexpr int MyVideo = 14;
constexpr int DesktopDirectory = 16;
constexpr int MyPictures = 39;
constexpr int Profile = 40;  // the home folder
}  // namespace Csidl

// The path of a special folder of the user (the desktop's XDG user folders).
// A number with no folder here shows "Folder Not Valid on this OS", a folder
// that does not exist "Folder Does Not Exist"; both then return "".
QString GetSpecialFolderPath(int csidl);

}  // namespace vantiro::shell
