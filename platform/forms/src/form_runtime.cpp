/*
 * Builds forms by name from registered factories and tracks them in loaded_ until they are
 * unloaded. Loading returns a live form of the same name if there is one; otherwise it lists a new
 * one and runs its initialize and load hooks. Unloading asks the form, which can cancel, then
 * drops its entry and leaves the widget's deletion to the event loop.
 */
#include "vantiro/forms/form_runtime.h"

#include "vantiro/forms/text_fit.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QTimer>

namespace vantiro::forms {

void FormRuntime::registerForm(const QString& name, FormFactory factory) {
  factories_.insert(name, std::move(factory));
}

bool FormRuntime::isRegistered(const QString& name) const { return factories_.contains(name); }

void FormRuntime::prune() const {
  loaded_.removeIf([](const Entry& e) { return e.widget.isNull(); });
}

Form* FormRuntime::find(const QString& name) const {
  // Entries whose widget is already deleted must go first, as the loop follows each form pointer.
  prune();
  for (const Entry& e : loaded_) {
    if (e.form->formName() == name && !e.form->isUnloaded()) return e.form;
  }
  return nullptr;
}

Form* FormRuntime::load(const QString& name) {
  if (Form* existing = find(name)) {
    existing->ensureLoaded();
    return existing;
  }
  const auto factory = factories_.constFind(name);
  if (factory == factories_.cend()) return nullptr;
  return load((*factory)(), name);
}

Form* FormRuntime::load(Form* created, const QString& name) {
  if (!created) return nullptr;
  created->name_ = name;
  created->widget()->setObjectName(name);
  // Listed before the hooks run, so a load of the same name from inside them finds this form and
  // does not build a second.
  loaded_.append(Entry{created->widget(), created});
  created->onInitialize();
  created->ensureLoaded();
  // The main window holds the other forms; each of those fits its own.
  if (!qobject_cast<QMainWindow*>(created->widget())) keepTextsFitted(created->widget());
  return created;
}

QList<Form*> FormRuntime::loadedForms() const {
  prune();
  QList<Form*> result;
  for (const Entry& e : loaded_) {
    if (!e.form->isUnloaded()) result.append(e.form);
  }
  return result;
}

bool FormRuntime::queryUnload(Form* form, UnloadMode mode) {
  bool cancel = false;
  form->onQueryUnload(cancel, mode);
  return !cancel;
}

bool FormRuntime::unload(Form* form, UnloadMode mode, bool alreadyAsked) {
  if (!form || form->unloaded_) return true;
  // An unload called from the form's own hooks ends here instead of asking again.
  if (form->unloading_) return false;
  form->unloading_ = true;

  bool cancel = false;
  if (!alreadyAsked) form->onQueryUnload(cancel, mode);
  // alreadyAsked skips only the query; onUnload can still cancel.
  if (!cancel) form->onUnload(cancel);
  if (cancel) {
    form->unloading_ = false;
    return false;
  }

  QWidget* widget = form->widget();
  // The widget lives on until the event loop deletes it, so running timers could still fire on an
  // unloaded form.
  for (QTimer* timer : widget->findChildren<QTimer*>()) timer->stop();
  form->unloaded_ = true;
  form->unloading_ = false;
  loaded_.removeIf([form](const Entry& e) { return e.form == form; });

  // An MDI child goes together with the frame the MDI area gave it.
  QWidget* outer = widget;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(widget->parentWidget())) outer = frame;
  outer->hide();
  outer->deleteLater();
  return true;
}

bool FormRuntime::unload(const QString& name, UnloadMode mode) { return unload(find(name), mode); }

void FormRuntime::reset() {
  factories_.clear();
  loaded_.clear();
}

FormRuntime& forms() {
  static FormRuntime runtime;
  return runtime;
}

}  // namespace vantiro::forms
