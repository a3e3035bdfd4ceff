/*
 * Checks the parser and the line formatting on strings in memory, without running 7z. The reader
 * tests push text through readAll, which drives SltReader in the order the program does: feed for
 * each line, then finish once. The formatting tests compare complete output lines.
 */
#include "slt_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace vantiro::isolister;

namespace {

std::vector<SltEntry> readAll(const std::string& text) {
    SltReader reader;
    SltEntry entry;
    std::vector<SltEntry> out;
    std::istringstream in(text);
    std::string line;
    // getline removes only the line feed, so the carriage returns of CR LF input reach feed, which
    // has to strip them.
    while (std::getline(in, line)) {
        if (reader.feed(line, entry)) out.push_back(entry);
    }
    if (reader.finish(entry)) out.push_back(entry);
    return out;
}

}  // namespace

// 5368709120 is 5 * 2^30, too large for 32 bits. The last record ends without a blank line and
// with "Modified =", so it needs both finish and the branch for a key without a trailing blank.
TEST(SltReader, RecordsBecomeEntriesWithEmptyValuesAndCrLf) {
    const auto entries = readAll(
        "Path = 2010\nFolder = +\nSize = \nPacked Size = \nModified = 2009-07-14 06:26:14\n\n"
        "Path = 2010/a  b.txt\r\nFolder = -\r\nSize = 5368709120\r\nPacked Size = 5368709120\r\n"
        "Modified = 2009-07-14 06:26:14.1234567\r\n\r\n"
        "Path = last\nFolder = -\nSize = 3\nModified =");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[0].path, "2010");
    EXPECT_FALSE(entries[1].folder);
    EXPECT_EQ(entries[1].path, "2010/a  b.txt");
    EXPECT_EQ(entries[1].size, 5368709120u);
    EXPECT_EQ(entries[2].path, "last");
    EXPECT_EQ(entries[2].modified, "");
}

// The first blank line closes a record that has no path, the second closes nothing, and finish
// finds nothing left.
TEST(SltReader, RecordsWithoutPathAreNotEntries) {
    EXPECT_TRUE(readAll("Type = Iso\nPhysical Size = 1000\n\n\n").empty());
}

// Covers a missing date, a missing time, a dropped fraction, and a line break in a name, which
// becomes "?".
TEST(ListingLines, EntryLineTable) {
    struct Case {
        SltEntry entry;
        std::string line;
    };
    const Case cases[] = {
        {{"2010", true, 0, 0, "2009-07-14 06:26:14"}, "2009-07-14 06:26:14 /2010\n"},
        {{"boot/bcd", false, 8192, 8192, "2009-07-14 06:26:14.5"}, "2009-07-14 06:26:14 8192 8192 /boot/bcd\n"},
        {{"big.bin", false, 5368709120u, 5368709120u, ""}, "- - 5368709120 5368709120 /big.bin\n"},
        {{"x", false, 1, 1, "2009-07-14"}, "2009-07-14 - 1 1 /x\n"},
        {{"a|b $(x) \"q\"", false, 2, 2, "2020-01-02 03:04:05"}, "2020-01-02 03:04:05 2 2 /a|b $(x) \"q\"\n"},
        {{"line\nbreak", false, 2, 2, "2020-01-02 03:04:05"}, "2020-01-02 03:04:05 2 2 /line?break\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(entryLine(c.entry), c.line) << c.entry.path;
}

TEST(ListingLines, HeaderHasSevenLinesEndingWithTheRule) {
    // The line feed in the image name would make eight lines if it were not replaced.
    const std::string header = headerLines("/images/odd\nname.iso");
    std::istringstream in(header);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u);
    // Nineteen dashes and the blank after them make the 20 characters compared.
    EXPECT_EQ(lines[6].substr(0, 20), "------------------- ");
    EXPECT_EQ(totalsLine(10, 9, 2, 1), "10 9 2 files, 1 folders\n");
}
