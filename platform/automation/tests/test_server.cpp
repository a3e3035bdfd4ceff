// A small in-process server for the automation layer's tests: one control
// class with a type library and one plain class without.
#include <QObject>
#include <QWidget>

#include "vantiro/automation/class_factory.h"
#include "vantiro/automation/server_exports.h"
#include "vantiro/automation/server_module.h"

namespace {

// The class info strings are what registration and the lookups read, and the create-object tests
// expect these exact ids and numbers. Changing one here means changing it there.
class SampleCounter : public QWidget {
  Q_OBJECT
  Q_CLASSINFO("ClassID", "{5b0c44a2-8d7e-4a34-9c1e-0f3b2a6d7e01}")
  Q_CLASSINFO("ProgID", "VantiroTest.Counter.1")
  Q_CLASSINFO("TypeName", "Sample Counter")
  Q_CLASSINFO("Version", "1.0")
  Q_CLASSINFO("ThreadingModel", "Apartment")
  Q_CLASSINFO("ToolboxBitmap", "1")
  Q_CLASSINFO("CoClass", "Counter")
  Q_CLASSINFO("InterfaceID", "{5b0c44a2-8d7e-4a34-9c1e-0f3b2a6d7e02}")
  Q_CLASSINFO("InterfaceName", "_DCounter")
  Q_CLASSINFO("EventsID", "{5b0c44a2-8d7e-4a34-9c1e-0f3b2a6d7e03}")
  Q_CLASSINFO("EventsName", "_DCounterEvents")
  Q_CLASSINFO("TypeLibraryID", "{5b0c44a2-8d7e-4a34-9c1e-0f3b2a6d7e04}")
  Q_CLASSINFO("TypeLibrary", "CounterLib")
  Q_CLASSINFO("TypeLibraryVersion", "1.0")
  Q_CLASSINFO("TypeLibraryHelp", "Counter Library")
  Q_CLASSINFO("DispId:Add", "7")
  Q_CLASSINFO("DispId:Total", "3")
  Q_CLASSINFO("EventDispId:Changed", "1")
  Q_CLASSINFO("Help:Add", "method Add")
  Q_PROPERTY(int Total READ total)

 public:
  explicit SampleCounter(QWidget* parent) : QWidget(parent) {}
  int total() const { return total_; }
  Q_INVOKABLE int Add(int amount) {
    // Updated before the signal, so a listener that reads Total already sees the new sum.
    total_ += amount;
    emit Changed(total_);
    return total_;
  }

 signals:
  void Changed(int total);

 private:
  int total_ = 0;
};

class PlainHelper : public QObject {
  Q_OBJECT
  Q_CLASSINFO("ClassID", "{5b0c44a2-8d7e-4a34-9c1e-0f3b2a6d7e05}")
  Q_CLASSINFO("ProgID", "VantiroTest.Helper.1")
  Q_CLASSINFO("TypeName", "Sample Helper")

 public:
  // Takes a QWidget although the class is a plain QObject, because factories pass their parent as
  // one.
  explicit PlainHelper(QWidget* parent) : QObject(parent) {}
};

using vantiro::automation::ObjectFactory;
using vantiro::automation::ServerModule;

// Only its address counts: the module finds its own file by asking which library contains it, so
// it must be defined in this library.
int anchor;

// The statics are built on the first call. The module comes first because the factories refer to
// it, and since statics are destroyed in reverse order it also outlives them.
ServerModule& testModule() {
  static ServerModule module(&anchor, &SampleCounter::staticMetaObject);
  static ObjectFactory<SampleCounter> counterFactory(module);
  static ObjectFactory<PlainHelper> helperFactory(module);
  // A static initialiser runs once, so later calls do not add the factories again.
  static const bool added = [] {
    module.addFactory(counterFactory);
    module.addFactory(helperFactory);
    return true;
  }();
  (void)added;
  return module;
}

}  // namespace

// Supplies the entry points that loadServer and the register tool look up by name, with testModule
// as their module.
VANTIRO_AUTOMATION_SERVER_EXPORTS(testModule)

#include "test_server.moc"
