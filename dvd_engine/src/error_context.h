#pragma once
// The process-wide error context: the file or folder and the title number that
// the last failing check concerned. Error texts read it when they are asked
// for; only failing checks write it, and nothing clears it.

#include <string>

namespace ostrevane {

struct ErrorContext {
  std::u16string fileName;
  int titleNumber = 0;  // 0 = the main menu
};

ErrorContext& TheErrorContext();
void SetErrorFile(std::u16string fileName);
void SetErrorTitle(int titleNumber);

}  // namespace ostrevane
