// The module: its class factories (control and property page), the four
// server exports, and registration of the type library and both classes.
#include "morvecast_ctrl.h"
#include "morvecast_prop_page.h"
#include "tolvaring_engine.h"
#include "vantiro/automation/class_factory.h"
#include "vantiro/automation/server_exports.h"
#include "vantiro/automation/server_module.h"

namespace {

using vantiro::automation::ObjectFactory;
using vantiro::automation::ObjectFactoryBase;
using vantiro::automation::ServerModule;

// One control per request, each with its own engine.
class ControlFactory final : public ObjectFactoryBase {
 public:
  explicit ControlFactory(ServerModule& module) : ObjectFactoryBase(module, CmorvecastCtrl::staticMetaObject) {}

 protected:
  QObject* make(QWidget* parent) override {
    return new CmorvecastCtrl(std::make_unique<morvecast::TolvaringEngine>(), parent);
  }
};

// The module object, created when the library loads and gone when it
// unloads; the unload query answers from its count of living objects.
struct CmorvecastApp {
  ServerModule module{&CmorvecastApp::anchor, &CmorvecastCtrl::staticMetaObject};
  ControlFactory controlFactory{module};
  ObjectFactory<CmorvecastPropPage> pageFactory{module};

  CmorvecastApp() {
    module.addFactory(controlFactory);
    module.addFactory(pageFactory);
  }

  static const int anchor;
};

const int CmorvecastApp::anchor = 0;

CmorvecastApp theApp;

ServerModule& morvecastModule() { return theApp.module; }

}  // namespace

VANTIRO_AUTOMATION_SERVER_EXPORTS(morvecastModule)
