#pragma once
// Turns 7z's technical listing ("l -slt": one "Key = value" line each, records
// separated by a blank line) into the plain listing the ISO viewer reads:
//
//   seven header lines, the seventh the column rule of dashes
//   date time /folder                         one line per folder
//   date time size packed /path/to/file       one line per file
//   the column rule again
//   size packed N files, M folders            the totals
//
// Paths always start with "/", so a top-level folder named like a number
// ("2010") never reads as a file's size. Dates and times missing in the image
// are written "-"; sizes are 64-bit.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantiro::isolister {

struct SltEntry {
    std::string path;
    bool folder = false;
    std::uint64_t size = 0;
    std::uint64_t packed = 0;
    std::string modified;  // "YYYY-MM-DD hh:mm:ss[.fraction]" or empty
};

// Collects the records of 7z's technical listing line by line.
class SltReader {
public:
    // Feeds one line (without its line end). Returns true when the line ended
    // a record that names a path; the record is then in `entry`.
    bool feed(std::string_view line, SltEntry& entry);
    // Ends the input: returns true when a last record was left unterminated.
    bool finish(SltEntry& entry);

private:
    bool take(SltEntry& entry);
    SltEntry current_;
    bool hasPath_ = false;
};

// The column rule: its first word is 19 dashes.
inline constexpr std::string_view kRuleLine =
    "------------------- ----- ------------ ------------  ------------------------";

std::string headerLines(std::string_view imagePath);
std::string entryLine(const SltEntry& entry);
std::string totalsLine(std::uint64_t size, std::uint64_t packed, std::uint64_t files,
                       std::uint64_t folders);

}  // namespace vantiro::isolister
