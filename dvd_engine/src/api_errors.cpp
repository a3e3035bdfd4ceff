// CTolvaringAPI::GetErrText: the formatted text of a result code.

#include <algorithm>

#include "error_table.h"
#include "ostrevane/ostrevane.h"

using namespace ostrevane;

int32_t CTolvaringAPI::GetErrText(int32_t code, char16_t* buffer, int32_t length) {
  if (length <= 0 || buffer == nullptr) {
    return kErrInvalidParameter;
  }
  std::u16string text;
  FormatErrorText(code, text);
  // Copy at most length units, zero-fill the rest, and always end with a zero.
  const size_t size = static_cast<size_t>(length);
  const size_t copied = std::min(text.size(), size);
  std::copy_n(text.begin(), copied, buffer);
  std::fill(buffer + copied, buffer + size, u'\0');
  buffer[size - 1] = u'\0';
  return kOk;
}
