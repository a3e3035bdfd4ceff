/*
 * Ties a line edit to a check that can answer a change with a message and a replacement text.
 */
#include "box_check.h"

#include "vantiro/forms/prompts.h"

#include <QLineEdit>

#include <memory>

namespace vantiro::video {

void watchBox(QLineEdit* box, BoxCheck check) {
  auto depth = std::make_shared<int>(0);
  QObject::connect(box, &QLineEdit::textChanged, box, [box, check = std::move(check), depth](const QString& text) {
    const std::optional<BoxReset> reset = check(text);
    if (!reset) return;
    forms::prompts().messageBox(reset->message, forms::MsgButtons::Ok, forms::MsgIcon::Information);
    if (*depth > 0) return;
    // setText re-enters this handler before it returns, so the nested run sees a depth of 1.
    ++*depth;
    box->setText(reset->text);
    --*depth;
  });
}

}  // namespace vantiro::video
