#pragma once

#include <cstdint>

namespace vantiro::shell {

// Sections of the settings store.
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kFileSystemSection = "FileSystem";

// The option items of the "Settings" menu, in menu order. The caption of an
// item is its settings key; project forms read the options with these defaults.
struct OptionItem {
  const char* name;
  const char* caption;
  bool defaultValue;
};
inline constexpr OptionItem kOptionItems[] = {
    {"mnuAutoVerify", "AutoVerify", false},
    {"mnuFinalize", "Finalize", false},
    {"mnuCache", "Cache", false},
    {"mnuTestBurn", "Test Burn", false},
    {"mnuDao", "Disc At Once", false},
    {"mnuEjectAfterBurn", "Eject After Burn", true},
    {"mnuViewHorizontal", "View Horizontal", false},
    {"mnuUseFileDates", "Use the Files Original Date", true},
};

// The items of the "FileNames" menu: one file-system choice each, stored in
// section "FileSystem" under the caption; `value` is the file-system value
// (1 ISO9660, 2 Joliet, 4 UDF, added up).
struct FileSystemItem {
  const char* name;
  const char* caption;
  bool defaultValue;
  std::int16_t value;
};
inline constexpr FileSystemItem kFileSystemItems[] = {
    {"mnuISO9660", "DOS", false, 1},
    {"mnuISO9660JolietBridge", "Windows", true, 3},
    {"mnuUDF", "UDF", false, 4},
    {"mnuISO9660UDFBridge", "Video DVD", false, 5},
    {"mnuISO9660JolietUDFBridge", "ISO9660-Joliet-UDF Bridge  All of it", false, 7},
};

}  // namespace vantiro::shell
