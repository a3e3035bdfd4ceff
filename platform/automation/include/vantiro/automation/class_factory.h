#pragma once

#include <QMetaObject>
#include <QObject>
#include <QUuid>
#include <QWidget>

#include "vantiro/automation/hresult.h"

namespace vantiro::automation {

class ServerModule;

// The interface id a client asks DllGetClassObject for.
inline const QUuid kIID_IClassFactory{0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Makes objects of one class. Factories belong to their module and live as
// long as the library is loaded; a client never deletes one.
class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  // The class info (ids, ProgID, type library) of the class it makes.
  virtual const QMetaObject& classMeta() const = 0;
  // A new object; `outer` must be null (aggregation is not supported). The
  // object belongs to `parent`, or to the caller when parent is null.
  virtual HRESULT CreateInstance(QObject* outer, QWidget* parent, QObject** object) = 0;
  // Keeps the module loaded without an object (true) or releases it (false).
  virtual HRESULT LockServer(bool lock) = 0;
};

// The factory of a QObject class constructible from a QWidget parent. Every
// object it makes holds the module until it is destroyed.
class ObjectFactoryBase : public ClassFactory {
 public:
  ObjectFactoryBase(ServerModule& module, const QMetaObject& meta) : module_(module), meta_(meta) {}
  const QMetaObject& classMeta() const override { return meta_; }
  HRESULT CreateInstance(QObject* outer, QWidget* parent, QObject** object) override;
  HRESULT LockServer(bool lock) override;

 protected:
  virtual QObject* make(QWidget* parent) = 0;

 private:
  ServerModule& module_;
  const QMetaObject& meta_;
};

template <class T>
class ObjectFactory final : public ObjectFactoryBase {
 public:
  explicit ObjectFactory(ServerModule& module) : ObjectFactoryBase(module, T::staticMetaObject) {}

 protected:
  QObject* make(QWidget* parent) override { return new T(parent); }
};

}  // namespace vantiro::automation
