#pragma once
// Writing an information image twice: as .IFO and as the byte-identical .BUP.

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevane {

// stem is the folder and the file name up to its dot ("<folder>/VTS_01_0").
// 0; -4005 when a file cannot be created, -4007 when writing it fails, with
// that file in the error context.
int32_t WriteInfoFiles(const std::u16string& stem, const std::vector<uint8_t>& image);

}  // namespace ostrevane
