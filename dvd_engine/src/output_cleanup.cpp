#include "output_cleanup.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "error_context.h"
#include "file_access.h"
#include "model.h"
#include "ostrevane/error_codes.h"
#include "utf16.h"

namespace ostrevane {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Every file a build reads: movies, menu videos and mask bitmaps.
std::vector<std::u16string> ModelInputs(const CDVDSettings& settings) {
  std::vector<std::u16string> inputs;
  auto addMenu = [&inputs](const CDVDMenu& menu) {
    if (menu.id <= 0) {
      return;
    }
    inputs.push_back(menu.videoFile);
    for (int32_t b = 1; b <= menu.buttonCount; ++b) {
      if (menu.Button(b).kind == kButtonMask) {
        inputs.push_back(menu.Button(b).maskFile);
      }
    }
  };
  addMenu(settings.mainMenu);
  for (int32_t t = 1; t <= settings.titleCount; ++t) {
    inputs.push_back(settings.Title(t).movieFile);
    addMenu(settings.Title(t).menu);
  }
  return inputs;
}

bool SameFile(const std::string& a, const std::u16string& b) {
  if (b.empty()) {
    return false;
  }
  std::error_code error;
  return std::filesystem::equivalent(std::filesystem::path(a), std::filesystem::path(ToUtf8(b)), error);
}

// A regular file without any write permission bit: the read-only file of this system.
bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool IsEngineOutputName(std::string_view name) {
  const std::string n = Upper(name);
  if (n == "VIDEO_TS.IFO" || n == "VIDEO_TS.BUP" || n == "VIDEO_TS.VOB") {
    return true;
  }
  // VTS_nn_m.EXT: title sets 01 to 99; m 0 for the information files, 0 to 9 for VOBs.
  if (n.size() != 12 || n.compare(0, 4, "VTS_") != 0 || !IsDigit(n[4]) || !IsDigit(n[5]) ||
      n[6] != '_' || !IsDigit(n[7]) || n[8] != '.') {
    return false;
  }
  if (n[4] == '0' && n[5] == '0') {
    return false;
  }
  const std::string ext = n.substr(9);
  if (ext == "VOB") {
    return true;
  }
  return (ext == "IFO" || ext == "BUP") && n[7] == '0';
}

int32_t CleanOutputFolder(const CDVDSettings& settings) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(settings.outputDir, entries)) {
    SetErrorFile(settings.outputDir);
    return kErrDeleteFailed;
  }
  const std::string folder = ToUtf8(settings.outputDir);
  auto fullPath = [&folder](const FolderEntry& entry) {
    return folder.empty() || folder.back() == '/' ? folder + entry.nativeName : folder + '/' + entry.nativeName;
  };

  std::vector<const FolderEntry*> doomed;
  for (const FolderEntry& entry : entries) {
    if (!entry.isDirectory && IsEngineOutputName(entry.nativeName)) {
      doomed.push_back(&entry);
    }
  }
  // Refuse before anything is gone: a build must never delete what it reads.
  const std::vector<std::u16string> inputs = ModelInputs(settings);
  for (const FolderEntry* entry : doomed) {
    for (const std::u16string& input : inputs) {
      if (SameFile(fullPath(*entry), input)) {
        SetErrorFile(FromUtf8(fullPath(*entry)));
        return kErrDeleteFailed;
      }
    }
  }
  for (const FolderEntry* entry : doomed) {
    const std::string path = fullPath(*entry);
    if (IsReadOnlyFile(path) || !DeleteNativeFile(path)) {
      SetErrorFile(FromUtf8(path));
      return kErrDeleteFailed;
    }
  }
  return kOk;
}

}  // namespace ostrevane
