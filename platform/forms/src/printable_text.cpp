/*
 * Copies text with each unprintable character replaced by U+FFFD, keeping line breaks and tabs.
 */
#include "vantiro/forms/printable_text.h"

namespace vantiro::forms {

QString printableText(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
      shown.append(c);
    } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // A surrogate pair is judged as one code point and gives at most one replacement; a lone
      // surrogate falls through to the last branch.
      const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
      if (QChar::isPrint(code)) {
        shown.append(c).append(text[i + 1]);
      } else {
        shown.append(QChar::ReplacementCharacter);
      }
      ++i;
    } else if (c.isPrint() && !c.isSurrogate()) {
      shown.append(c);
    } else {
      shown.append(QChar::ReplacementCharacter);
    }
  }
  return shown;
}

}  // namespace vantiro::forms
