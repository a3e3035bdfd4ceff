#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace vantiro::video {

// What a failed box check does: shows `message` and puts `text` back.
struct BoxReset {
  QString message;
  QString text;
};
using BoxCheck = std::function<std::optional<BoxReset>(const QString& text)>;

// Runs `check` on every change of the box's text, typed or set by code. The
// text put back changes the box again, so the check runs once more; if that
// run fails too it shows its message but puts nothing back, so a reset value
// that fails its own check cannot loop.
void watchBox(QLineEdit* box, BoxCheck check);

}  // namespace vantiro::video
