#pragma once

#include <QLabel>
#include <QString>

namespace vantiro::forms {

// What came from a file (a CUE sheet's words, a listing, a report) as a window
// may show it: every character that cannot be printed (control characters,
// bytes that were no text) becomes U+FFFD; line breaks and tabs stay.
QString printableText(const QString& text);

// A label whose texts may come from files: it shows only their printable part.
class FileTextLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  // Hides QLabel::setText, so every caller through this type is covered.
  void setText(const QString& text) { QLabel::setText(printableText(text)); }
};

}  // namespace vantiro::forms
