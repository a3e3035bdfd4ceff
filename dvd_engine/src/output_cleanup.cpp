#include "output_cleanup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "error_context.h"
#include "file_access.h"
#include "model.h"
#include "ostrevane/error_codes.h"
#include "utf16.h"
#include "vob_source.h"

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

// The names this model's build may write. A movie's later VOB parts are
// counted only when its size leaves room for them (at most 1 GiB per part).
std::vector<std::string> NamesToWrite(const CDVDSettings& settings) {
  std::vector<std::string> names{"VIDEO_TS.IFO", "VIDEO_TS.BUP"};
  auto hasMenu = [](const CDVDMenu& menu) { return menu.id > 0 && FileExists(menu.videoFile); };
  if (hasMenu(settings.mainMenu)) {
    names.emplace_back("VIDEO_TS.VOB");
  }
  for (int32_t t = 1; t <= settings.titleCount; ++t) {
    const CDVDTitle& title = settings.Title(t);
    auto name = [t](int m, const char* ext) {
      char text[32];
      std::snprintf(text, sizeof text, "VTS_%02d_%d.%s", static_cast<int>(t), m, ext);
      return std::string(text);
    };
    names.push_back(name(0, "IFO"));
    names.push_back(name(0, "BUP"));
    if (hasMenu(title.menu)) {
      names.push_back(name(0, "VOB"));
    }
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(std::filesystem::path(ToUtf8(title.movieFile)), error);
    for (int part = 1; part <= kMaxParts; ++part) {
      if (part > 1 && (error || size <= uint64_t(part - 1) * kPartLimitBytes)) {
        break;
      }
      names.push_back(name(part, "VOB"));
    }
  }
  return names;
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

  // Every refusal comes before the first deletion, so a refused build leaves
  // the earlier build whole: a build must never delete what it reads, a
  // read-only file stays, and a sub-folder that holds the place of a file
  // this build writes would stop it half-way.
  const std::vector<std::string> toWrite = NamesToWrite(settings);
  const std::vector<std::u16string> inputs = ModelInputs(settings);
  std::vector<const FolderEntry*> doomed;
  for (const FolderEntry& entry : entries) {
    const std::string path = fullPath(entry);
    if (entry.isDirectory) {
      if (std::find(toWrite.begin(), toWrite.end(), entry.nativeName) != toWrite.end()) {
        SetErrorFile(FromUtf8(path));
        return kErrDeleteFailed;
      }
      continue;
    }
    if (!IsEngineOutputName(entry.nativeName)) {
      continue;
    }
    for (const std::u16string& input : inputs) {
      if (SameFile(path, input)) {
        SetErrorFile(FromUtf8(path));
        return kErrDeleteFailed;
      }
    }
    if (IsReadOnlyFile(path)) {
      SetErrorFile(FromUtf8(path));
      return kErrDeleteFailed;
    }
    doomed.push_back(&entry);
  }
  // Removing a name needs a writable folder.
  if (!doomed.empty() && ::access(folder.c_str(), W_OK | X_OK) != 0) {
    SetErrorFile(FromUtf8(fullPath(*doomed.front())));
    return kErrDeleteFailed;
  }
  for (const FolderEntry* entry : doomed) {
    const std::string path = fullPath(*entry);
    if (!DeleteNativeFile(path)) {
      SetErrorFile(FromUtf8(path));
      return kErrDeleteFailed;
    }
  }
  return kOk;
}

}  // namespace ostrevane
