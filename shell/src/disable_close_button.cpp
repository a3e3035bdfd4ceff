#include "vantiro/shell/disable_close_button.h"

#include <QEvent>
#include <QWidget>

namespace vantiro::shell {

namespace {

constexpr const char* kRemovedProperty = "vantiroCloseCommandRemoved";

// Refuses the close events the window system sends; the program's own
// close() is not spontaneous and passes.
class CloseCommandFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && event->spontaneous()) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

bool DisableCloseButton(QWidget* form) {
  if (form == nullptr || !form->isWindow()) return false;
  if (form->property(kRemovedProperty).toBool()) return false;
  form->setProperty(kRemovedProperty, true);
  form->installEventFilter(new CloseCommandFilter(form));

  // Changing the flags hides a shown window; show it again as it was.
  const bool wasVisible = form->isVisible();
  Qt::WindowFlags flags = form->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  flags &= ~Qt::WindowCloseButtonHint;
  form->setWindowFlags(flags);
  if (wasVisible) form->show();
  return true;
}

}  // namespace vantiro::shell
