#pragma once

#include "vantiro/forms/form.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace vantiro::forms {

using FormFactory = std::function<Form*()>;

// The program's windows by name: factories, the loaded forms in the order
// they were loaded, and the unload rules every window follows.
class FormRuntime {
 public:
  void registerForm(const QString& name, FormFactory factory);
  bool isRegistered(const QString& name) const;

  // The loaded form of that name, or a new one from its factory (initialised,
  // then loaded). Nothing when the name is not registered.
  Form* load(const QString& name);
  template <class T>
  T* loadAs(const QString& name) {
    return dynamic_cast<T*>(load(name));
  }

  // The loaded form of that name, or nothing. Never creates one: a form that
  // was unloaded stays unloaded until it is loaded again on purpose.
  Form* find(const QString& name) const;
  template <class T>
  T* findAs(const QString& name) const {
    return dynamic_cast<T*>(find(name));
  }

  // Takes a form created elsewhere into the runtime under `name`, then
  // initialises and loads it (the main window is made this way, so the
  // forms it needs can be registered against it first).
  Form* load(Form* created, const QString& name);

  // Every loaded form, first loaded first.
  QList<Form*> loadedForms() const;

  // Asks the form's query-unload handler; true when it lets the unload go on.
  bool queryUnload(Form* form, UnloadMode mode);

  // Unloads a form: query-unload (unless `alreadyAsked`) and unload handlers,
  // then its timers stop, it is hidden, taken out of the loaded forms and
  // deleted later (never synchronously: its caller may be running inside it).
  // True when the form is no longer loaded; false when a handler refused or
  // the form is already being unloaded (a nested unload returns at once).
  bool unload(Form* form, UnloadMode mode = UnloadMode::Code, bool alreadyAsked = false);
  bool unload(const QString& name, UnloadMode mode = UnloadMode::Code);

  // Forgets every factory and loaded form (for tests).
  void reset();

 private:
  struct Entry {
    QPointer<QWidget> widget;
    Form* form = nullptr;
  };
  void prune() const;

  QHash<QString, FormFactory> factories_;
  mutable QList<Entry> loaded_;
};

// The program's one runtime.
FormRuntime& forms();

}  // namespace vantiro::forms
