#pragma once

#include <QByteArray>
#include <QWidget>

#include "vantiro/automation/property_exchange.h"

namespace vantiro::automation {

// The base of a control placed on a client's window: the container's user
// mode (design or run time), the modified flag, bound-property notices and
// the persistence of the control's properties through exchangeProperties.
class AutomationControl : public QWidget {
  Q_OBJECT

 public:
  explicit AutomationControl(QWidget* parent = nullptr);

  // False while the container is in design mode.
  bool ambientUserMode() const { return userMode_; }
  void setAmbientUserMode(bool userMode);

  bool isModified() const { return modified_; }
  void setModifiedFlag(bool modified = true) { modified_ = modified; }

  // The persistent state as bytes, and back. Loading bytes that are not a
  // saved state fails and changes nothing.
  QByteArray saveState();
  bool loadState(const QByteArray& state);
  // Back to the defaults, as a new control or the container's reset.
  void resetState();

 signals:
  // Tells the container that a bound property changed (design mode).
  void propertyChanged(int dispid);

 protected:
  virtual void exchangeProperties(PropertyExchange& exchange) = 0;
  // Called after loading or resetting; by default redraws.
  virtual void onStateLoaded() { update(); }
  virtual void onAmbientUserModeChanged() { update(); }

 private:
  bool userMode_ = true;
  bool modified_ = false;
};

}  // namespace vantiro::automation
