/*
 * Turns a ProgID or class id into a live object from a library on disk. The registry maps the id
 * to a file, loadServer opens that file once and keeps its handle and entry points in a
 * process-wide map, and the library's class factory makes the object. An entry stays in the map
 * until freeUnusedLibraries asks the library and hears that it can go.
 */
#include "vantiro/automation/create_object.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <map>

#include "vantiro/automation/class_factory.h"
#include "vantiro/automation/server_exports.h"

namespace vantiro::automation {

namespace {

struct LoadedServer {
  void* handle = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
};

// The libraries createObject has loaded, by file. Apartment model: used from
// the client's GUI thread only.
std::map<QString, LoadedServer>& loadedServers() {
  static std::map<QString, LoadedServer> servers;
  return servers;
}

// The pointer handed out aims into the map. std::map does not move its nodes, so it stays valid
// while other servers are added, until freeUnusedLibraries erases that entry.
HRESULT loadServer(const QString& path, LoadedServer** server) {
  auto& servers = loadedServers();
  if (auto found = servers.find(path); found != servers.end()) {
    *server = &found->second;
    return S_OK;
  }
  // Only an absolute path: a bare name would be searched for along the
  // library path instead of being the registered file.
  if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path)) return CO_E_DLLNOTFOUND;
  // Servers export the same entry point names, so RTLD_LOCAL keeps one server's symbols from
  // answering for another's. RTLD_NOW makes an unresolved symbol fail here instead of at its first
  // call.
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    qWarning("automation: cannot load %s: %s", qPrintable(path), dlerror());
    return CO_E_DLLNOTFOUND;
  }
  LoadedServer loaded{handle, reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject")),
                      reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"))};
  // Both entry points are required before the server enters the map, because createObject and
  // freeUnusedLibraries call them without a null check.
  if (!loaded.getClassObject || !loaded.canUnloadNow) {
    dlclose(handle);
    return CO_E_ERRORINDLL;
  }
  *server = &servers.emplace(path, loaded).first->second;
  return S_OK;
}

}  // namespace

HRESULT classIdFromProgId(const QString& progId, QUuid* classId, const ComponentRegistry& registry) {
  if (!classId) return E_POINTER;
  *classId = registry.classIdOfProgId(progId);
  // The registry answers a null id for a ProgID it does not know, so null doubles as "not found".
  return classId->isNull() ? REGDB_E_CLASSNOTREG : S_OK;
}

HRESULT createObject(const QUuid& classId, QWidget* parent, QObject** object, const ComponentRegistry& registry) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const QString path = registry.serverOf(classId);
  if (path.isEmpty()) return REGDB_E_CLASSNOTREG;
  LoadedServer* server = nullptr;
  if (const HRESULT hr = loadServer(path, &server); failed(hr)) return hr;
  void* factory = nullptr;
  if (const HRESULT hr = server->getClassObject(&classId, &kIID_IClassFactory, &factory); failed(hr)) return hr;
  return static_cast<ClassFactory*>(factory)->CreateInstance(nullptr, parent, object);
}

HRESULT createObject(const QString& progId, QWidget* parent, QObject** object, const ComponentRegistry& registry) {
  if (!object) return E_POINTER;
  *object = nullptr;
  QUuid classId;
  if (const HRESULT hr = classIdFromProgId(progId, &classId, registry); failed(hr)) return hr;
  return createObject(classId, parent, object, registry);
}

void freeUnusedLibraries() {
  auto& servers = loadedServers();
  for (auto it = servers.begin(); it != servers.end();) {
    // The library is asked before it is closed: S_FALSE, as after LockServer(true), keeps the
    // entry for a later round.
    if (it->second.canUnloadNow() == S_OK) {
      dlclose(it->second.handle);
      it = servers.erase(it);
    } else {
      ++it;
    }
  }
}

int loadedServerCount() { return static_cast<int>(loadedServers().size()); }

}  // namespace vantiro::automation
