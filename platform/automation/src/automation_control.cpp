/*
 * Runs a control's properties through a PropertyExchange, so that saving, loading and resetting
 * all share the derived class's exchangeProperties and differ only in direction and bag. Each of
 * the three ends with the control marked unmodified.
 */
#include "vantiro/automation/automation_control.h"

namespace vantiro::automation {

AutomationControl::AutomationControl(QWidget* parent) : QWidget(parent) {}

void AutomationControl::setAmbientUserMode(bool userMode) {
  // Setting the same mode again returns early, so the hook runs only on a real change.
  if (userMode_ == userMode) return;
  userMode_ = userMode;
  onAmbientUserModeChanged();
}

QByteArray AutomationControl::saveState() {
  PropertyExchange exchange = PropertyExchange::forSave();
  exchangeProperties(exchange);
  modified_ = false;
  return PropertyExchange::serialize(exchange.bag());
}

bool AutomationControl::loadState(const QByteArray& state) {
  QVariantMap bag;
  if (!PropertyExchange::deserialize(state, &bag)) return false;
  PropertyExchange exchange = PropertyExchange::forLoad(std::move(bag));
  exchangeProperties(exchange);
  modified_ = false;
  onStateLoaded();
  return true;
}

void AutomationControl::resetState() {
  PropertyExchange exchange = PropertyExchange::forLoad({});
  exchangeProperties(exchange);
  modified_ = false;
  onStateLoaded();
}

}  // namespace vantiro::automation
