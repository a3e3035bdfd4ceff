/*
 * Turns the text lines of an ISO image listing into entries for a display image, and later turns
 * such an entry into the row that a file list shows. parseIsoListLine cuts a line into words and
 * packs a file's name, date, time and size into one path. isoFileRow splits that path again from
 * the right and formats the pieces. The two must agree on the order of the pieces and on the
 * locale, whose signs and separators decide what reads as a number.
 */
#include "vantiro/discimage/iso_listing.h"

#include <QDate>
#include <QTime>

namespace vantiro::discimage {
namespace {

// Splits "a | b | c | d" into the name part and the last three pieces, trimmed.
// Fewer than four pieces leave the missing ones empty.
struct PackedPieces {
    QString head;
    QString date;
    QString time;
    QString size;
};

// Cutting from the right lets the head keep a bar of its own: "x|y | d | t | 5" gives size 5, time
// t, date d and head "x|y".
PackedPieces splitFromRight(const QString& packed) {
    PackedPieces p;
    QString rest = packed;
    QString* tail[] = {&p.size, &p.time, &p.date};
    for (QString* piece : tail) {
        const qsizetype bar = rest.lastIndexOf(QLatin1Char('|'));
        if (bar < 0) break;
        *piece = rest.mid(bar + 1).trimmed();
        rest.truncate(bar);
    }
    p.head = rest.trimmed();
    return p;
}

// The first character of a locale's short format that is not part of a field.
QChar separatorOf(const QString& format, QChar fallback) {
    for (const QChar c : format) {
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace()) return c;
    }
    return fallback;
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

// Puts a blank before each piece, so "a  b" becomes " a b". parseIsoListLine counts on this:
// splitting then yields an empty words[0] and the first real word at index 1.
QString squeezeBlanks(const QString& text) {
    QString out;
    for (const QString& piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        out += QLatin1Char(' ');
        out += piece;
    }
    return out;
}

QString joinWordsFrom(const QStringList& words, qsizetype first) {
    QString out;
    for (qsizetype i = first; i < words.size(); ++i) {
        if (words[i].isEmpty()) continue;
        out += QLatin1Char(' ');
        out += words[i];
    }
    return out;
}

// A group separator counts only after a digit and before the decimal point: with English
// separators "1,024.5" passes, while ",5" and "1.0,5" fail.
bool readsAsNumber(const QString& word, const QLocale& locale) {
    QString text = word;
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    if (text.startsWith(minus)) text.remove(0, minus.size());
    else if (text.startsWith(plus)) text.remove(0, plus.size());
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    bool digit = false;
    bool seenPoint = false;
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i).isDigit() && text.at(i).unicode() < 128) {
            digit = true;
            ++i;
        } else if (!seenPoint && text.mid(i, point.size()) == point) {
            seenPoint = true;
            i += point.size();
        } else if (!seenPoint && !group.isEmpty() && text.mid(i, group.size()) == group && digit) {
            i += group.size();
        } else {
            return false;
        }
    }
    return digit;
}

// A file line "D T 1024 900 a b.txt" has a number in words[3] and becomes "/a b.txt | D | T |
// 1024"; a folder line "D T docs old" becomes "/docs old". Rule and total lines return true with
// the entry left at its defaults, so false means only that a line has too few words.
bool parseIsoListLine(const QString& line, const QLocale& locale, IsoListEntry& entry) {
    entry = IsoListEntry{};
    const QStringList words = squeezeBlanks(line).split(QLatin1Char(' '));
    if (words.size() < 4) return false;  // words(3) is read first
    if (readsAsNumber(words[3], locale)) {
        if (words.size() < 6) return false;  // words(5) is read next
        if (words[5] == QLatin1String("------------------------")) return true;
        if (words[4].trimmed() == QLatin1String("files,")) return true;
        const QString name = joinWordsFrom(words, 5).trimmed();
        entry.kind = IsoListEntry::Kind::File;
        entry.imagePath = QLatin1Char('/') + name + QLatin1String(" | ") + words[1] + QLatin1String(" | ") +
                          words[2] + QLatin1String(" | ") + words[3];
        return true;
    }
    if (words[1] == QLatin1String("-------------------")) return true;
    entry.kind = IsoListEntry::Kind::Folder;
    entry.imagePath = QLatin1Char('/') + joinWordsFrom(words, 3).trimmed();
    return true;
}

QString kilobytesText(qint64 bytes, const QLocale& locale) {
    // Halves round up on both sides of zero: 1536 bytes give 2048 / 1024 = 2, and -1536 give
    // -(2047 / 1024) = -1.
    const qint64 kilobytes = bytes >= 0 ? (bytes + 512) / 1024 : -((-bytes + 511) / 1024);
    return locale.toString(kilobytes) + QLatin1String(" KB");
}

// Month, day, year and the 12-hour clock keep a fixed order; the locale supplies only the
// separators and the AM/PM texts. An unreadable date or time gives an empty text.
QString listingDateText(const QString& date, const QString& time, const QLocale& locale) {
    const QDate d = QDate::fromString(date, Qt::ISODate);
    const QTime t = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (!d.isValid() || !t.isValid()) return {};
    const QChar dateSep = separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    const QChar timeSep = separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    QString am = locale.amText();
    QString pm = locale.pmText();
    if (am.isEmpty()) am = QStringLiteral("AM");
    if (pm.isEmpty()) pm = QStringLiteral("PM");
    return twoDigits(d.month()) + dateSep + twoDigits(d.day()) + dateSep +
           QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') + twoDigits(hour12) +
           timeSep + twoDigits(t.minute()) + timeSep + twoDigits(t.second()) + QLatin1Char(' ') +
           (t.hour() < 12 ? am : pm);
}

IsoFileRow isoFileRow(const QString& itemName, const QString& imagePath, const QLocale& locale) {
    const PackedPieces path = splitFromRight(imagePath);
    const PackedPieces name = splitFromRight(itemName);
    IsoFileRow row;
    row.key = path.head;
    row.text = name.head;
    bool ok = false;
    const qint64 bytes = locale.toLongLong(path.size, &ok);
    if (ok) {
        row.sizeText = kilobytesText(bytes, locale);
    } else if (const double value = locale.toDouble(path.size, &ok); ok) {
        row.sizeText = kilobytesText(qint64(value), locale);
    }
    row.dateText = listingDateText(path.date, path.time, locale);
    row.iconName = row.key.right(4).trimmed();
    return row;
}

}  // namespace vantiro::discimage
