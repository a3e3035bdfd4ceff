#pragma once

#include <QUuid>

#include "vantiro/automation/hresult.h"

// The four exports of an in-process server, as a client finds them by dlsym.
extern "C" {
using DllRegisterServerFn = vantiro::automation::HRESULT (*)();
using DllUnregisterServerFn = vantiro::automation::HRESULT (*)();
using DllGetClassObjectFn = vantiro::automation::HRESULT (*)(const QUuid* classId, const QUuid* interfaceId,
                                                             void** object);
using DllCanUnloadNowFn = vantiro::automation::HRESULT (*)();
}

// Defines the four exports of a server library over its ServerModule, which
// `moduleAccessor` (a function returning ServerModule&) reaches.
#define VANTIRO_AUTOMATION_SERVER_EXPORTS(moduleAccessor)                                                    \
  extern "C" __attribute__((visibility("default"))) vantiro::automation::HRESULT DllRegisterServer() {     \
    return moduleAccessor().registerServer();                                                               \
  }                                                                                                         \
  extern "C" __attribute__((visibility("default"))) vantiro::automation::HRESULT DllUnregisterServer() {   \
    return moduleAccessor().unregisterServer();                                                             \
  }                                                                                                         \
  extern "C" __attribute__((visibility("default"))) vantiro::automation::HRESULT DllGetClassObject(        \
      const QUuid* classId, const QUuid* interfaceId, void** object) {                                      \
    if (!classId || !interfaceId) return vantiro::automation::E_POINTER;                                   \
    return moduleAccessor().getClassObject(*classId, *interfaceId, object);                                \
  }                                                                                                         \
  extern "C" __attribute__((visibility("default"))) vantiro::automation::HRESULT DllCanUnloadNow() {       \
    return moduleAccessor().canUnloadNow();                                                                 \
  }
