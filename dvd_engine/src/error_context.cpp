/*
 * Keeps the one context in a function-local static, built on first use; each setter replaces just
 * its own field.
 */
#include "error_context.h"

#include <utility>

namespace ostrevane {

ErrorContext& TheErrorContext() {
  static ErrorContext context;
  return context;
}

void SetErrorFile(std::u16string fileName) { TheErrorContext().fileName = std::move(fileName); }

void SetErrorTitle(int titleNumber) { TheErrorContext().titleNumber = titleNumber; }

}  // namespace ostrevane
