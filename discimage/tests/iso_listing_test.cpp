/*
 * Checks the text side of the ISO listing, with no form, image or lister involved.
 * parseIsoListLine sorts the lines of a listing into folders, files and lines to skip and builds
 * one string per entry; isoFileRow takes such a string apart again into the key, size and date of
 * a list row. Both therefore share the format "path | date | time | size". The locale is passed
 * in, so the expected texts do not hang on the machine's settings.
 */
#include "vantiro/discimage/iso_listing.h"

#include <gtest/gtest.h>

using namespace vantiro::discimage;
using Kind = IsoListEntry::Kind;

namespace {
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
}

TEST(IsoListing, ParseLineTable) {
    struct Case {
        QString line;
        bool ok;
        Kind kind;
        QString imagePath;
    };
    const QString longName = QString(255, QLatin1Char('n'));
    // Two numbers between the time and the name make a line a file; without them it is a folder,
    // even when the name is digits, as in /2010. The parser puts a slash before the name, so
    // /boot/bcd comes out as //boot/bcd. Runs of spaces shrink to one, while a tab inside a name
    // stays.
    const Case cases[] = {
        {"2009-07-14 06:26:14 8192 8192 /boot/bcd", true, Kind::File, "//boot/bcd | 2009-07-14 | 06:26:14 | 8192"},
        {"2009-07-14 06:26:14 /boot", true, Kind::Folder, "//boot"},
        {"2009-07-14 06:26:14 /2010", true, Kind::Folder, "//2010"},
        {"   2009-07-14   06:26:14   5   5   /a    b  c.txt  ", true, Kind::File,
         "//a b c.txt | 2009-07-14 | 06:26:14 | 5"},
        {"2009-07-14 06:26:14 5 5 /tab\there.txt", true, Kind::File, "//tab\there.txt | 2009-07-14 | 06:26:14 | 5"},
        {"2009-07-14 06:26:14 5 5 /a|b.txt", true, Kind::File, "//a|b.txt | 2009-07-14 | 06:26:14 | 5"},
        {"2009-07-14 06:26:14 5 5 /émigré/ü.txt", true, Kind::File, "//émigré/ü.txt | 2009-07-14 | 06:26:14 | 5"},
        {"2009-07-14 06:26:14 5368709120 5368709120 /big", true, Kind::File,
         "//big | 2009-07-14 | 06:26:14 | 5368709120"},
        {"2009-07-14 06:26:14 1 1 /" + longName, true, Kind::File, "//" + longName + " | 2009-07-14 | 06:26:14 | 1"},
        {"- - 3 3 /undated", true, Kind::File, "//undated | - | - | 3"},
        {"------------------- ----- ------------ ------------  ------------------------", true, Kind::Skip, ""},
        {"5012 5012 5 files, 4 folders", true, Kind::Skip, ""},
        {"1 2 3 4 ------------------------", true, Kind::Skip, ""},
        {"", false, Kind::Skip, ""},
        {"    ", false, Kind::Skip, ""},
        {"2009-07-14 06:26:14 2010", false, Kind::Skip, ""},      // a folder named like a number
        {"5012 5012 5 files,", false, Kind::Skip, ""},            // totals without the folder count
        {"2009-07-14 06:26:14", false, Kind::Skip, ""},
    };
    for (const Case& c : cases) {
        IsoListEntry entry;
        // A refused line must leave the new entry at Skip with an empty path, so the next two
        // checks hold for failures too.
        EXPECT_EQ(parseIsoListLine(c.line, kUs, entry), c.ok) << c.line.toStdString();
        EXPECT_EQ(entry.kind, c.kind) << c.line.toStdString();
        EXPECT_EQ(entry.imagePath, c.imagePath) << c.line.toStdString();
    }
}

TEST(IsoListing, NumbersInTheUsersLocale) {
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char* word;
        bool us;
        bool de;
    };
    // 1,024.5 tells the locales apart: in the US the comma groups thousands and the point starts
    // the decimals, in Germany the roles are swapped. Exponents and hex are refused in both.
    const Case cases[] = {
        {"8192", true, true},  {"1.5", true, true},     {"1,5", true, true},   {"-3", true, true},
        {"+7", true, true},    {"1,024.5", true, false}, {"12:30:00", false, false}, {"D....", false, false},
        {"1e5", false, false}, {"0x10", false, false},  {"-------", false, false}, {"/2010", false, false},
        {"", false, false},    {"-", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readsAsNumber(QString::fromUtf8(c.word), kUs), c.us) << c.word;
        EXPECT_EQ(readsAsNumber(QString::fromUtf8(c.word), german), c.de) << c.word;
    }
}

TEST(IsoListing, FileRowTable) {
    struct Case {
        QString path;
        QString size;
        QString date;
        QString key;
    };
    // Sizes round to the nearest kilobyte: 511 / 1024 is just under a half and gives 0 KB, 512 /
    // 1024 is a half and gives 1 KB. The last row shows that a " | " within the name stays in the
    // key.
    const Case cases[] = {
        {"//boot/bcd | 2009-07-14 | 06:26:14 | 8192", "8 KB", "07/14/2009 06:26:14 AM", "//boot/bcd"},
        {"/a | 2009-07-14 | 18:05:00 | 1048576", "1,024 KB", "07/14/2009 06:05:00 PM", "/a"},
        {"/a | 2009-07-14 | 00:30:00 | 511", "0 KB", "07/14/2009 12:30:00 AM", "/a"},
        {"/a | 2009-07-14 | 12:00:00 | 512", "1 KB", "07/14/2009 12:00:00 PM", "/a"},
        {"/a | 2009-07-14 | 06:26:14 | 1023", "1 KB", "07/14/2009 06:26:14 AM", "/a"},
        {"/big | 2009-07-14 | 06:26:14 | 5368709120", "5,242,880 KB", "07/14/2009 06:26:14 AM", "/big"},
        {"/x|y | z | - | - | 3", "0 KB", "", "/x|y | z"},
    };
    for (const Case& c : cases) {
        // Rebuilds the last path part with its details: key //boot/bcd gives "bcd", and the rest
        // of the path adds " | 2009-07-14 | 06:26:14 | 8192".
        const QString name = c.key.mid(c.key.lastIndexOf(QLatin1Char('/')) + 1) + c.path.mid(c.key.size());
        const IsoFileRow row = isoFileRow(name, c.path, kUs);
        EXPECT_EQ(row.key, c.key) << c.path.toStdString();
        EXPECT_EQ(row.sizeText, c.size) << c.path.toStdString();
        EXPECT_EQ(row.dateText, c.date) << c.path.toStdString();
    }
    const IsoFileRow row = isoFileRow("bcd | 2009-07-14 | 06:26:14 | 8192", "//boot/bcd | 2009-07-14 | 06:26:14 | 8192", kUs);
    EXPECT_EQ(row.text, "bcd");
    EXPECT_EQ(row.iconName, "/bcd");
    EXPECT_EQ(isoFileRow("setup.iso | d | t | 1", "/setup.iso | d | t | 1", kUs).iconName, ".iso");
}

TEST(IsoListing, DatesFollowTheLocalesSeparators) {
    const QLocale german(QLocale::German, QLocale::Germany);
    // The order stays month, day, year; the locale changes the separator. left(10) drops the time.
    EXPECT_EQ(listingDateText("2009-07-14", "18:05:09", german).left(10), "07.14.2009");
    EXPECT_EQ(kilobytesText(1048576, german), "1.024 KB");
    // Month 13 and hour 25 do not exist, and either one empties the whole text.
    EXPECT_EQ(listingDateText("2009-13-14", "06:26:14", kUs), "");
    EXPECT_EQ(listingDateText("2009-07-14", "25:00:00", kUs), "");
}
