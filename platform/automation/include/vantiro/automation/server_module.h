#pragma once

#include <QString>
#include <QUuid>
#include <atomic>
#include <vector>

#include "vantiro/automation/class_factory.h"
#include "vantiro/automation/hresult.h"

namespace vantiro::automation {

// What an in-process server module does behind its four exports: register
// and unregister its type library and classes in the component registry,
// hand out its class factories, and answer the unload query from the count
// of living objects and locks.
class ServerModule {
 public:
  // `addressInModule` is any address inside the server library (its own
  // path is found from it); `typeLibrary` is the coclass whose class info
  // describes the library's type library, or null.
  ServerModule(const void* addressInModule, const QMetaObject* typeLibrary);
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;

  void addFactory(ClassFactory& factory) { factories_.push_back(&factory); }

  HRESULT registerServer() const;
  HRESULT unregisterServer() const;
  HRESULT getClassObject(const QUuid& classId, const QUuid& interfaceId, void** object) const;
  HRESULT canUnloadNow() const { return locks_.load() == 0 ? S_OK : S_FALSE; }

  void lock() { ++locks_; }
  void unlock() { --locks_; }
  int lockCount() const { return locks_.load(); }

  // The server library's own file.
  QString path() const;

 private:
  const void* address_;
  const QMetaObject* typeLibrary_;
  std::vector<ClassFactory*> factories_;
  std::atomic<int> locks_{0};
};

// The file of the shared object holding `address` (through dladdr), made
// absolute; empty when it is not inside a loaded object.
QString modulePathOf(const void* address);

}  // namespace vantiro::automation
