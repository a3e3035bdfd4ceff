#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace vantiro::automation {

// The per-user component registry: which library serves which class, ProgIDs,
// type libraries and interfaces. One INI file; VANTIRO_COMPONENT_REGISTRY
// moves it (tests use a private one).
class ComponentRegistry {
 public:
  static QString defaultLocation();

  explicit ComponentRegistry(QString file = defaultLocation());

  const QString& file() const { return file_; }

  // Class entries from the class info of `meta`: the class id with its type
  // name, server library, threading model, ProgID and type library, and the
  // ProgID's entry pointing back at the class. False when the file cannot be
  // written.
  bool registerClass(const QMetaObject& meta, const QString& serverPath) const;
  bool unregisterClass(const QMetaObject& meta) const;

  // The type library described by the class info of a coclass, with its
  // dispatch and event interfaces.
  bool registerTypeLibrary(const QMetaObject& coclass, const QString& serverPath) const;
  bool unregisterTypeLibrary(const QMetaObject& coclass) const;

  // Null when the ProgID is not registered.
  QUuid classIdOfProgId(const QString& progId) const;
  // Empty when the class is not registered.
  QString serverOf(const QUuid& classId) const;
  // Every key in the file, for inspection.
  QStringList allKeys() const;

 private:
  QString file_;
};

}  // namespace vantiro::automation
