/*
 * Creates and fills the two files in turn from one buffer and stops at the first failure; nothing
 * here removes an .IFO already written when the .BUP fails.
 */
#include "info_files.h"

#include "error_context.h"
#include "file_access.h"
#include "ostrevane/error_codes.h"

namespace ostrevane {

int32_t WriteInfoFiles(const std::u16string& stem, const std::vector<uint8_t>& image) {
  for (const char16_t* extension : {u"IFO", u"BUP"}) {
    const std::u16string path = stem + u'.' + extension;
    CFile file;
    if (!file.Create(path)) {
      SetErrorFile(path);
      return kErrCreateFailed;
    }
    if (!file.Write(image.data(), image.size())) {
      SetErrorFile(path);
      return kErrWriteFailed;
    }
  }
  return kOk;
}

}  // namespace ostrevane
