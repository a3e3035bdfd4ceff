/*
 * Turns the names of one folder's children into identifiers for an ISO, Joliet or UDF tree, and
 * compares identifiers for sorting. mapSiblings picks a mapper by style; the mapper supplies a
 * mapOne step that replaces characters, splits off the extension and sets length limits, and
 * mapAll cuts, numbers clashes and returns the results in input order. ISO names are handled as
 * bytes, the other two as UTF-16 units that become bytes at the end. The children of a folder must
 * be mapped together in one call, since numbering depends on all of them and their order.
 */
#include "names.h"

#include "record_pool.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace vantiro::mastering::names {
namespace {

// UTF-8 decoding that turns every malformed sequence into U+FFFD; f is called
// with each code point.
template <typename F>
void decodeUtf8(std::string_view s, F&& f) {
  // A malformed sequence advances by one byte, so its other bytes are tried again as possible
  // starts: E2 82 41 gives U+FFFD twice and then "A", and no valid character after an error is
  // swallowed.
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      f(char32_t(c));
      ++i;
      continue;
    }
    int len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Well-formed continuation bytes are not enough: surrogates, values above U+10FFFF and
    // overlong forms are refused too, so C0 AF, a two-byte spelling of "/", gives two U+FFFD and
    // not a slash.
    if (ok && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (len == 2 && cp < 0x80) ||
               (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))) {
      ok = false;
    }
    f(ok ? cp : U'\uFFFD');
    i += ok ? len : 1;
  }
}

// Does no checking of its own; the caller has to replace lone surrogates first, as ucs2beToUtf8
// does.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  decodeUtf8(utf8, [&out](char32_t cp) {
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  });
  return out;
}

// Names are worked on as sequences of units: bytes for ISO, UTF-16 units for
// Joliet. A cut never splits a UTF-8 sequence or a surrogate pair.
template <typename Str>
std::size_t safeCut(const Str& s, std::size_t n) {
  // Past this return, s[n] is the first unit to be cut off. If it continues a character, the cut
  // moves back to that character's start, so cutting the bytes C3 A9 at 1 leaves nothing.
  if (n >= s.size()) return s.size();
  if constexpr (sizeof(typename Str::value_type) == 1) {
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  } else {
    if (n > 0 && s[n] >= 0xDC00 && s[n] <= 0xDFFF) --n;
  }
  return n;
}

template <typename Str>
struct Limits {
  std::size_t base;   // longest part before the extension's period
  std::size_t ext;    // longest extension
  std::size_t total;  // longest identifier, period included
};

struct Mapped8 {
  std::string base, ext;
  bool dot;
};

// Works on a decoded code point, so an accented letter of two UTF-8 bytes becomes one "_", not
// two.
char isoDChar(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') return static_cast<char>(c);
  return '_';
}

// Splits at the last period; a name that starts with its only period has no extension.
template <typename Str>
void splitExtension(Str&& name, bool folder, Str& base, Str& ext, bool& dot) {
  // "a.tar.gz" splits into "a.tar" and "gz", and "name." has an empty ext with dot set, which is
  // why dot is reported apart from ext. name is used up by the call.
  const auto pos = name.rfind(typename Str::value_type('.'));
  if (folder || pos == Str::npos || pos == 0) {
    ext.clear();
    dot = false;
  } else {
    ext.assign(name, pos + 1);
    name.resize(pos);
    dot = true;
  }
  base = std::move(name);
}

template <typename Str>
Str assemble(const Str& base, const Str& ext, bool dot, bool folder, bool isoStrict) {
  Str out;
  out.reserve(base.size() + 1 + ext.size() + 2);  // room for a version suffix
  out += base;
  // An ISO file identifier always has its period (ECMA-119 7.5.1); Joliet and
  // long names write it only with an extension.
  if (dot || (isoStrict && !folder)) out.push_back(typename Str::value_type('.'));
  out += ext;
  return out;
}

// Makes comparison keys, not identifiers to record. Dropping trailing periods lets a strict ISO
// file "README." clash with a folder "README"; case is folded for ASCII letters alone.
template <typename Str>
Str fold(const Str& s) {
  Str out = s;
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<typename Str::value_type>(c - 'a' + 'A');
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

template <typename Str>
Str numberText(unsigned n) {
  const std::string digits = "_" + std::to_string(n);
  return Str(digits.begin(), digits.end());
}

template <typename Str>
struct StrHash {
  std::size_t operator()(const Str& s) const { return std::hash<Str>()(s); }
};

// Maps every sibling by mapOne, then numbers clashes: kept siblings first,
// against each other's exact identifiers, then the others against every
// identifier with letter case folded. Each folded identifier remembers the
// last number it was given, so a folder of many clashing names is numbered
// in linear time.
template <typename Str, typename MapOne>
std::vector<Str> mapAll(const std::vector<Sibling>& siblings, MapOne mapOne, bool isoStrict) {
  std::vector<Str> out(siblings.size());
  records::HashSet<Str, StrHash<Str>> folded, exact;
  folded.reserve(siblings.size());
  records::HashMap<Str, unsigned, StrHash<Str>> lastNumber;
  auto place = [&](std::size_t i) {
    const Sibling& s = siblings[i];
    Str base, ext;
    bool dot = false;
    Limits<Str> lim{};
    mapOne(s, base, ext, dot, lim);
    // The extension is cut first because the base gets what it leaves. At ISO level 2, "HTML"
    // takes 5 units with its period, so the base may have min(30, 31 - 5) = 26.
    ext.resize(safeCut(ext, lim.ext));
    const std::size_t extUnits = ext.size() + (dot ? 1 : 0);
    std::size_t baseMax = std::min(lim.base, lim.total > extUnits ? lim.total - extUnits : 1);
    base.resize(safeCut(base, baseMax));
    // Gives an empty name a character, so that its identifier is neither empty nor a bare period.
    if (base.empty() && !dot) base.push_back(typename Str::value_type('_'));
    Str id = assemble(base, ext, dot, s.folder, isoStrict);
    Str key = fold(id);
    auto clashes = [&] { return s.keep ? exact.count(id) > 0 : folded.count(key) > 0; };
    if (clashes()) {
      // n stays tied to the key that first clashed, although key changes in the loop. For Joliet,
      // "Foo.txt", "foo.txt" and "FOO.TXT" become "Foo.txt", "foo_1.txt" and "FOO_2.TXT": the
      // third goes straight to 2 without trying 1 again.
      unsigned& n = lastNumber[key];
      do {
        const Str suffix = numberText<Str>(++n);
        // Starts from the unnumbered base each time, so suffixes do not pile up, and shortens it
        // to make room: at ISO level 1 a second "LONGNAME.TXT" becomes "LONGNA_1.TXT".
        Str b = base;
        b.resize(safeCut(b, baseMax > suffix.size() ? baseMax - suffix.size() : 0));
        id = assemble(b + suffix, ext, dot, s.folder, isoStrict);
        key = fold(id);
      } while (clashes());
    }
    // Kept identifiers go in here as well, which is what makes new siblings give way to them.
    folded.insert(std::move(key));
    if (s.keep) exact.insert(id);  // only kept siblings, placed first, look at exact identifiers
    out[i] = std::move(id);
  };
  // Two passes, but results are stored by input index, so the order given is the order returned.
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].keep) place(i);
  }
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (!siblings[i].keep) place(i);
  }
  return out;
}

std::vector<std::string> mapIso(const std::vector<Sibling>& siblings, Style style) {
  const bool strict = style != Style::IsoLevel3;
  auto mapOne = [style, strict](const Sibling& s, std::string& base, std::string& ext, bool& dot,
                                Limits<std::string>& lim) {
    std::string name;
    name.reserve(s.name.size());
    if (strict) {
      // Periods must survive here, as splitExtension still has to find the last one.
      decodeUtf8(s.name, [&name](char32_t c) { name.push_back(c == '.' ? '.' : isoDChar(c)); });
    } else {
      // ISO 9660:1999 allows any character; separators and controls are replaced.
      for (char c : s.name) {
        const auto u = static_cast<unsigned char>(c);
        name.push_back(u < 0x20 || c == ';' || c == '/' ? '_' : c);
      }
    }
    splitExtension(std::move(name), s.folder, base, ext, dot);
    if (strict) {
      // Runs after the split, when the separating period is out of reach: "a.tar.gz" becomes
      // "A_TAR.GZ", and a folder "v1.2", which is not split, becomes "V1_2".
      std::replace(base.begin(), base.end(), '.', '_');
    }
    if (style == Style::IsoLevel1) {
      lim = s.folder ? Limits<std::string>{8, 0, 8} : Limits<std::string>{8, 3, 12};
    } else if (style == Style::IsoLevel2) {
      lim = s.folder ? Limits<std::string>{31, 0, 31} : Limits<std::string>{30, 30, 31};
    } else {
      lim = Limits<std::string>{207, 100, 207};
    }
  };
  return mapAll<std::string>(siblings, mapOne, strict);
}

// UDF keeps names as they are, up to 255 bytes of compressed unicode: 254
// characters of 8 bits, or 127 of 16.
std::vector<std::string> mapUdf(const std::vector<Sibling>& siblings) {
  auto mapOne = [](const Sibling& s, std::u16string& base, std::u16string& ext, bool& dot,
                   Limits<std::u16string>& lim) {
    std::u16string name = toUtf16(s.name);
    bool narrow = true;
    for (char16_t c : name) narrow = narrow && c <= 0xFF;
    splitExtension(std::move(name), s.folder, base, ext, dot);
    // Judged on the whole name before cutting, so one wide character anywhere sets the smaller
    // limit.
    const std::size_t max = narrow ? 254 : 127;
    lim = Limits<std::u16string>{max, max / 2, max};
  };
  std::vector<std::string> out;
  for (const auto& id : mapAll<std::u16string>(siblings, mapOne, false)) {
    // Checked again because the cut may have removed the wide characters. The leading byte tells a
    // reader the width; with it, the longest forms are 1 + 254 and 1 + 2 * 127 = 255 bytes.
    bool narrow = true;
    for (char16_t c : id) narrow = narrow && c <= 0xFF;
    std::string bytes(1, static_cast<char>(narrow ? 8 : 16));
    for (char16_t c : id) {
      if (!narrow) bytes.push_back(static_cast<char>(c >> 8));
      bytes.push_back(static_cast<char>(c & 0xFF));
    }
    out.push_back(bytes);
  }
  return out;
}

std::vector<std::string> mapJoliet(const std::vector<Sibling>& siblings, Style style) {
  // Counted in UTF-16 units, so an identifier takes up to 206 or 128 bytes.
  const std::size_t max = style == Style::JolietLong ? 103 : 64;
  auto mapOne = [max](const Sibling& s, std::u16string& base, std::u16string& ext, bool& dot,
                      Limits<std::u16string>& lim) {
    std::u16string name = toUtf16(s.name);
    for (auto& c : name) {
      if (c < 0x20 || c == u'*' || c == u'/' || c == u':' || c == u';' || c == u'?' || c == u'\\') c = u'_';
    }
    splitExtension(std::move(name), s.folder, base, ext, dot);
    lim = Limits<std::u16string>{max, max / 2, max};
  };
  std::vector<std::string> out;
  out.reserve(siblings.size());
  for (const auto& id : mapAll<std::u16string>(siblings, mapOne, false)) {
    std::string bytes;
    bytes.reserve(2 * id.size() + 4);  // room for a version suffix
    for (char16_t c : id) {
      bytes.push_back(static_cast<char>(c >> 8));
      bytes.push_back(static_cast<char>(c & 0xFF));
    }
    out.push_back(bytes);
  }
  return out;
}

}  // namespace

std::vector<std::string> mapSiblings(const std::vector<Sibling>& siblings, Style style) {
  if (style == Style::Udf) return mapUdf(siblings);
  return style == Style::Joliet || style == Style::JolietLong ? mapJoliet(siblings, style)
                                                               : mapIso(siblings, style);
}

namespace {

// Compares two parts of identifiers as if the shorter were padded with blanks.
// UCS-2 big-endian bytes compare in the order of their units, so one memcmp
// covers the common length of either kind.
int paddedCompare(std::string_view x, std::string_view y, int unit) {
  const std::size_t common = std::min(x.size(), y.size()) / unit * unit;
  // An identifier without a period has an ext view with no data pointer, which memcmp must not be
  // given even for zero bytes.
  if (common > 0) {
    if (const int c = std::memcmp(x.data(), y.data(), common); c != 0) return c < 0 ? -1 : 1;
  }
  const bool xLonger = x.size() > y.size();
  const std::string_view rest = (xLonger ? x : y).substr(common);
  for (std::size_t i = 0; i + unit <= rest.size(); i += unit) {
    const unsigned u = unit == 1 ? static_cast<unsigned char>(rest[i])
                                 : (unsigned(static_cast<unsigned char>(rest[i])) << 8) |
                                       static_cast<unsigned char>(rest[i + 1]);
    // The longer side's first non-blank unit decides: below a blank the longer sorts first,
    // otherwise the shorter. "AB" comes before "AB!", and "AB" equals "AB ".
    if (u != ' ') return (u < ' ') == xLonger ? -1 : 1;
  }
  return 0;
}

}  // namespace

// The parts are views into id, whose bytes must outlive the key. Unlike splitExtension this takes
// the first period, so "a.tar.gz" gives "a" and "tar.gz"; without a period ext is empty and
// compares equal to blanks.
IdentifierKey identifierKey(std::string_view id, int unit) {
  // Split at the first period.
  if (unit == 1) {
    const std::size_t dot = id.find('.');
    if (dot != std::string_view::npos) return {id.substr(0, dot), id.substr(dot + 1)};
    return {id, {}};
  }
  // Steps by whole units: the bytes 41 00 2E 42 contain 00 2E, but across two units, and that is
  // no period.
  for (std::size_t i = 0; i + 1 < id.size(); i += 2) {
    if (id[i] == 0 && id[i + 1] == '.') return {id.substr(0, i), id.substr(i + 2)};
  }
  return {id, {}};
}

// Comparing the parts separately matters: plain byte order would put "A!.X" before "A.Y", but here
// "A" sorts before "A!" and "A.Y" comes first.
bool identifierKeyLess(const IdentifierKey& a, const IdentifierKey& b, int unit) {
  if (const int c = paddedCompare(a.name, b.name, unit); c != 0) return c < 0;
  return paddedCompare(a.ext, b.ext, unit) < 0;
}

bool identifierLess(std::string_view a, std::string_view b, int unit) {
  return identifierKeyLess(identifierKey(a, unit), identifierKey(b, unit), unit);
}

std::string utf8ToUcs2be(std::string_view utf8) {
  std::string out;
  for (char16_t c : toUtf16(utf8)) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  return out;
}

std::string ucs2beToUtf8(std::string_view ucs2) {
  std::string out;
  // Reads whole units, so an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < ucs2.size(); i += 2) {
    char32_t c = (char32_t(static_cast<unsigned char>(ucs2[i])) << 8) | static_cast<unsigned char>(ucs2[i + 1]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < ucs2.size()) {
      const char32_t lo =
          (char32_t(static_cast<unsigned char>(ucs2[i + 2])) << 8) | static_cast<unsigned char>(ucs2[i + 3]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        // Passes over the second half, already used. After an unpaired first half there is no such
        // step, so the unit behind it is decoded in its own right.
        i += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string isoVolumeId(std::string_view label) {
  std::string out;
  decodeUtf8(label, [&out](char32_t c) {
    // Each character gives one byte, so the size counts characters. Blanks are let through here
    // because isoDChar would turn them into "_".
    if (out.size() < 32) out.push_back(c == ' ' ? ' ' : isoDChar(c));
  });
  return out;
}

std::string jolietVolumeId(std::string_view label) {
  std::string bytes = utf8ToUcs2be(label);
  if (bytes.size() > 32) {
    // 32 bytes are 16 units, and bytes[30] is the high byte of the sixteenth; if that unit begins
    // a pair, 15 units are kept.
    std::size_t n = 32;
    // Never end on the first half of a surrogate pair.
    const auto hi = static_cast<unsigned char>(bytes[30]);
    if (hi >= 0xD8 && hi <= 0xDB) n = 30;
    bytes.resize(n);
  }
  return bytes;
}

}  // namespace vantiro::mastering::names
