#pragma once

#include <QString>

class QWidget;

namespace vantiro::forms {

// Why a form is being unloaded, as its query-unload handler is told.
enum class UnloadMode {
  ControlMenu = 0,  // the window's close box or system menu
  Code = 1,         // an explicit unload by the program
  AppWindows = 2,   // the desktop session is ending
  TaskManager = 3,
  MdiForm = 4,      // the main window holding this child is closing
  Owner = 5,
};

// The life of one window of the program: created by the runtime from its
// registered factory, initialised, loaded once, and unloaded through
// FormRuntime::unload, which asks the handlers below and then disposes of the
// window later. Mixed into a QWidget class (FormWidget, FormDialog, the main
// window), which returns itself from widget().
class Form {
 public:
  virtual ~Form() = default;
  virtual QWidget* widget() = 0;

  const QString& formName() const { return name_; }
  bool isLoaded() const { return loaded_ && !unloaded_; }
  bool isUnloading() const { return unloading_; }
  bool isUnloaded() const { return unloaded_; }

  // Runs the Load handler the first time only.
  void ensureLoaded();

 protected:
  // The window object has been created (its controls need not exist yet).
  virtual void onInitialize() {}
  // The window is being loaded: build controls and run the load steps.
  virtual void onLoad() {}
  // Set `cancel` to refuse the unload.
  virtual void onQueryUnload(bool& cancel, UnloadMode mode) {
    (void)cancel;
    (void)mode;
  }
  virtual void onUnload(bool& cancel) { (void)cancel; }

 private:
  friend class FormRuntime;
  QString name_;
  bool loaded_ = false;
  bool unloading_ = false;
  bool unloaded_ = false;
};

}  // namespace vantiro::forms
