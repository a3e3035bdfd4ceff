/*
 * Expands message texts by walking the format once, copying plain characters and turning each
 * conversion into a padded piece. FormatText consumes the arguments strictly left to right, Number
 * and Digits turn integers into text, and Pad applies the width last. Nothing is reported as an
 * error: malformed conversions stay in the output as written, and surplus arguments are ignored.
 */
#include "text_format.h"

#include <vector>

namespace ostrevane {
namespace {

std::u16string Digits(uint64_t value, unsigned base) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  // The loop runs at least once so that 0 gives "0".
  do {
    out.insert(out.begin(), kDigits[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

std::u16string Number(int64_t value, char16_t conversion) {
  if (conversion == u'X') {
    // Cut to 32 bits, so the negative code -1011 prints as FFFFFC0D.
    return Digits(static_cast<uint32_t>(value), 16);
  }
  if (value < 0) {
    // Negating as unsigned also works for the smallest int64_t, whose positive value does not fit
    // the signed type.
    return u"-" + Digits(0 - static_cast<uint64_t>(value), 10);
  }
  return Digits(static_cast<uint64_t>(value), 10);
}

std::u16string Pad(std::u16string text, size_t width, bool zero) {
  if (text.size() >= width) {
    return text;
  }
  const size_t fill = width - text.size();
  if (zero) {
    // Zeros go after the sign: -5 with %04d gives -005.
    const size_t at = (!text.empty() && text[0] == u'-') ? 1 : 0;
    text.insert(at, fill, u'0');
  } else {
    text.insert(0, fill, u' ');
  }
  return text;
}

}  // namespace

std::u16string FormatText(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  const FormatArg* next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    const char16_t c = format[i++];
    if (c != u'%' || i >= format.size()) {
      out.push_back(c);
      continue;
    }
    if (format[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    const size_t start = i - 1;
    bool zero = false;
    if (format[i] == u'0') {
      zero = true;
      ++i;
    }
    size_t width = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
      width = width * 10 + (format[i] - u'0');
      ++i;
    }
    if (i >= format.size() || (format[i] != u's' && format[i] != u'd' && format[i] != u'X')) {
      out.append(format.substr(start, i - start));  // not a conversion: kept as written
      continue;
    }
    const char16_t conversion = format[i++];
    std::u16string piece;
    // When the arguments run out the piece stays empty but is still padded to the width.
    if (next != args.end()) {
      // A text argument is inserted as text whatever the conversion letter.
      if (const auto* text = std::get_if<std::u16string_view>(next)) {
        piece = *text;
      } else {
        const int64_t value = *std::get_if<int64_t>(next);
        piece = conversion == u's' ? Number(value, u'd') : Number(value, conversion);
      }
      ++next;
    }
    out += Pad(std::move(piece), width, zero);
  }
  return out;
}

}  // namespace ostrevane
