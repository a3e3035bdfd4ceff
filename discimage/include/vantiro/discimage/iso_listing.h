#pragma once
// Reading the ISO lister's listing (written by the isolister program) into the
// viewer's display entries, and the file list rows made from those entries.
//
// A listing line is taken apart into blank-separated words (runs of blanks are
// one separator, tabs are not separators). A line whose third word reads as a
// number under the user's locale is a file line: date, time, size, packed size,
// path. Any other line is a folder line: date, time, path. Separator and totals
// lines are passed over. A file entry's image path carries its metadata packed
// after the path: "/<path> | <date> | <time> | <size>".

#include <QLocale>
#include <QString>
#include <QStringList>

namespace vantiro::discimage {

// The header lines of a listing that are never looked at.
inline constexpr int kListingHeaderLines = 7;

// Splits at single blanks, drops empty pieces and joins them back each with one
// blank in front: empty for a blank line, otherwise starting with one blank.
QString squeezeBlanks(const QString& text);

// The words from `first` on, each non-empty one with one blank in front.
QString joinWordsFrom(const QStringList& words, qsizetype first);

// Digits with an optional sign, the locale's decimal point and group
// separators; no exponent, no hex.
bool readsAsNumber(const QString& word, const QLocale& locale);

struct IsoListEntry {
    enum class Kind { Skip, File, Folder };
    Kind kind = Kind::Skip;
    QString imagePath;  // "/" + path, with the packed fields for a file
};

// False when the line lacks a word one of the steps reads (such a line ends
// the reading of the listing).
bool parseIsoListLine(const QString& line, const QLocale& locale, IsoListEntry& entry);

struct IsoFileRow {
    QString key;       // the entry's path inside the image
    QString text;      // the file name
    QString sizeText;  // "8 KB"
    QString dateText;  // "07/14/2009 06:26:14 AM", empty when unreadable
    QString iconName;  // the last four characters of the key, for the type's icon
};

// The row of a file entry from the engine item's name and image path. The last
// three "|"-separated pieces are date, time and size; everything before them,
// "|" included, is the name (or the key).
IsoFileRow isoFileRow(const QString& itemName, const QString& imagePath, const QLocale& locale);

// Whole kilobytes, halves upward, with the locale's group separator: "1,024 KB".
QString kilobytesText(qint64 bytes, const QLocale& locale);

// "MM/DD/YYYY hh:mm:ss AMPM" on the 12-hour clock with the locale's date and
// time separators and AM/PM texts; empty when the date or time is unreadable.
QString listingDateText(const QString& date, const QString& time, const QLocale& locale);

}  // namespace vantiro::discimage
