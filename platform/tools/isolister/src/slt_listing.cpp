/*
 * Parses 7z's "Key = value" lines into entries and formats entries as the viewer's lines.
 * SltReader gathers one record in current_ across calls to feed; a blank line, or finish at the
 * end of input, hands it over through take. The formatting functions keep no state, so the caller
 * has to write header, entries and totals in that order.
 */
#include "slt_listing.h"

#include <charconv>

namespace vantiro::isolister {
namespace {

// from_chars leaves value alone when there are no digits or the number overflows 64 bits, so both
// give 0. Otherwise it stops at the first character that is not a digit.
std::uint64_t parseSize(std::string_view text) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A line end inside a name would split its listing line in two.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = '?';
    }
    return out;
}

// "2009-07-14 06:26:14.1234567" gives "2009-07-14 06:26:14"; a missing part "-".
std::string dateAndTime(std::string_view modified) {
    // Without a blank the whole text is the date: "2009-07-14" gives "2009-07-14 -", and an empty
    // text gives "- -". The result has two words either way, so the columns after it keep their
    // positions.
    const auto blank = modified.find(' ');
    std::string_view date = modified.substr(0, blank);
    std::string_view time = blank == std::string_view::npos ? std::string_view{} : modified.substr(blank + 1);
    if (const auto dot = time.find('.'); dot != std::string_view::npos) time = time.substr(0, dot);
    std::string out = date.empty() ? "-" : std::string(date);
    out += ' ';
    out += time.empty() ? "-" : std::string(time);
    return out;
}

}  // namespace

// Resets the record even when it had no path, so sizes or flags from one record cannot leak into
// the next. `entry` is left untouched when the result is false.
bool SltReader::take(SltEntry& entry) {
    const bool had = hasPath_;
    if (had) entry = std::move(current_);
    current_ = SltEntry{};
    hasPath_ = false;
    return had;
}

bool SltReader::feed(std::string_view line, SltEntry& entry) {
    // The carriage return goes first, so that a blank line ending in CR LF still closes the
    // record.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return take(entry);
    // The first " = " splits the line, so "Path = a = b" keeps "a = b" as the path.
    const auto eq = line.find(" = ");
    std::string_view key;
    std::string_view value;
    if (eq != std::string_view::npos) {
        key = line.substr(0, eq);
        value = line.substr(eq + 3);
    } else if (line.size() >= 2 && line.substr(line.size() - 2) == " =") {
        key = line.substr(0, line.size() - 2);  // a key with an empty value
    } else {
        return false;
    }
    if (key == "Path") {
        current_.path = std::string(value);
        hasPath_ = true;
    } else if (key == "Folder") {
        current_.folder = value == "+";
    } else if (key == "Size") {
        current_.size = parseSize(value);
    } else if (key == "Packed Size") {
        current_.packed = parseSize(value);
    } else if (key == "Modified") {
        current_.modified = std::string(value);
    }
    return false;
}

// After a closing blank line hasPath_ is already false, so the last record is not reported twice.
bool SltReader::finish(SltEntry& entry) { return take(entry); }

std::string headerLines(std::string_view imagePath) {
    std::string out;
    out += "Vantiro ISO lister\n";
    out += "\n";
    out += "Listing archive: " + oneLine(imagePath) + "\n";
    out += "\n";
    out += "Folders: date time path; files: date time size packed path\n";
    out += "   Date      Time    Attr         Size   Compressed  Name\n";
    out += std::string(kRuleLine) + "\n";
    return out;
}

std::string entryLine(const SltEntry& entry) {
    std::string path = oneLine(entry.path);
    // The leading "/" is what tells a folder line from a file line, whose third word is a size. An
    // empty path becomes "/".
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    std::string out = dateAndTime(entry.modified);
    if (!entry.folder) {
        out += ' ' + std::to_string(entry.size) + ' ' + std::to_string(entry.packed);
    }
    out += ' ' + path + '\n';
    return out;
}

std::string totalsLine(std::uint64_t size, std::uint64_t packed, std::uint64_t files,
                       std::uint64_t folders) {
    return std::to_string(size) + ' ' + std::to_string(packed) + ' ' + std::to_string(files) + " files, " +
           std::to_string(folders) + " folders\n";
}

}  // namespace vantiro::isolister
