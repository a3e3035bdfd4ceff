/*
 * Implements the server side of a component library. A module registers its factories and type
 * library under its own file path and hands out a factory by class id. Objects made by a factory
 * hold a lock on the module until they are destroyed, and LockServer uses the same locks, which is
 * how a client learns whether the library may be unloaded.
 */
#include "vantiro/automation/server_module.h"

#include <dlfcn.h>

#include <QFileInfo>

#include "vantiro/automation/component_registry.h"
#include "vantiro/automation/type_info.h"

namespace vantiro::automation {

QString modulePathOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  // The loader may report the name as it was given to dlopen, so it is made absolute; loadServer
  // refuses relative paths.
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

ServerModule::ServerModule(const void* addressInModule, const QMetaObject* typeLibrary)
    : address_(addressInModule), typeLibrary_(typeLibrary) {}

QString ServerModule::path() const { return modulePathOf(address_); }

HRESULT ServerModule::registerServer() const {
  const ComponentRegistry registry;
  const QString server = path();
  if (typeLibrary_ && (server.isEmpty() || !registry.registerTypeLibrary(*typeLibrary_, server)))
    return SELFREG_E_TYPELIB;
  for (const ClassFactory* factory : factories_)
    if (server.isEmpty() || !registry.registerClass(factory->classMeta(), server)) return SELFREG_E_CLASS;
  return S_OK;
}

// Works from class info alone and needs no path. Removing absent entries counts as success, so it
// can be repeated.
HRESULT ServerModule::unregisterServer() const {
  const ComponentRegistry registry;
  if (typeLibrary_ && !registry.unregisterTypeLibrary(*typeLibrary_)) return SELFREG_E_TYPELIB;
  for (const ClassFactory* factory : factories_)
    if (!registry.unregisterClass(factory->classMeta())) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT ServerModule::getClassObject(const QUuid& classId, const QUuid& interfaceId, void** object) const {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (ClassFactory* factory : factories_) {
    // The class is matched before the interface: an unknown class ends in
    // CLASS_E_CLASSNOTAVAILABLE, a known one asked for another interface in E_NOINTERFACE.
    if (classIdOf(factory->classMeta()) != classId) continue;
    if (interfaceId != kIID_IClassFactory) return E_NOINTERFACE;
    *object = factory;
    return S_OK;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ObjectFactoryBase::CreateInstance(QObject* outer, QWidget* parent, QObject** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  QObject* made = make(parent);
  if (!made) return E_OUTOFMEMORY;
  // Taken only once the object exists, so a failed creation leaves no lock behind and this one is
  // paired with the destroyed signal.
  module_.lock();
  // Released during the object's destruction; the client unloads libraries
  // only from its own code, never from inside this handler.
  QObject::connect(made, &QObject::destroyed, [module = &module_] { module->unlock(); });
  *object = made;
  return S_OK;
}

HRESULT ObjectFactoryBase::LockServer(bool lock) {
  if (lock)
    module_.lock();
  else
    module_.unlock();
  return S_OK;
}

}  // namespace vantiro::automation
