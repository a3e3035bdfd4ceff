#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QWidget>

#include "vantiro/automation/component_registry.h"
#include "vantiro/automation/hresult.h"

namespace vantiro::automation {

// The class id registered for a ProgID: REGDB_E_CLASSNOTREG (null id) when
// the ProgID is unknown.
HRESULT classIdFromProgId(const QString& progId, QUuid* classId,
                          const ComponentRegistry& registry = ComponentRegistry());

// Creates an object of a registered class: finds its server library in the
// registry, loads it (once; it stays loaded while any of its objects lives),
// asks DllGetClassObject for the factory and the factory for the object. The
// object belongs to `parent`, or to the caller when parent is null.
HRESULT createObject(const QUuid& classId, QWidget* parent, QObject** object,
                     const ComponentRegistry& registry = ComponentRegistry());
HRESULT createObject(const QString& progId, QWidget* parent, QObject** object,
                     const ComponentRegistry& registry = ComponentRegistry());

// Unloads every server library loaded by createObject whose DllCanUnloadNow
// answers S_OK. Call it from the client's own code, never from inside a
// component's call or event.
void freeUnusedLibraries();

// How many server libraries createObject holds loaded.
int loadedServerCount();

}  // namespace vantiro::automation
