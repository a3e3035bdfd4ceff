/*
 * Reads a class's automation data from the Q_CLASSINFO entries in its meta object. Lookups by
 * member name join a prefix and the name into an entry key; memberOfDispid goes the other way by
 * scanning the entries.
 */
#include "vantiro/automation/type_info.h"

#include <QMetaClassInfo>

namespace vantiro::automation {

QString classInfo(const QMetaObject& meta, QStringView name) {
  // indexOfClassInfo searches from the most derived class down, so a derived
  // class may override an entry of its base.
  const int index = meta.indexOfClassInfo(name.toLatin1().constData());
  if (index < 0) return {};
  return QString::fromUtf8(meta.classInfo(index).value());
}

// With the entry "DispId:Add" set to "7", Add gives 7. A missing entry reads as an empty string,
// which toInt rejects, so it gives kDispidUnknown.
static int numberEntry(const QMetaObject& meta, const char* prefix, QStringView member) {
  bool ok = false;
  const int value = classInfo(meta, QString::fromLatin1(prefix) + member.toString()).toInt(&ok);
  return ok ? value : kDispidUnknown;
}

int dispidOf(const QMetaObject& meta, QStringView member) {
  return numberEntry(meta, classinfo::kDispIdPrefix, member);
}

int eventDispidOf(const QMetaObject& meta, QStringView event) {
  return numberEntry(meta, classinfo::kEventDispIdPrefix, event);
}

QString helpStringOf(const QMetaObject& meta, QStringView member) {
  return classInfo(meta, QString::fromLatin1(classinfo::kHelpPrefix) + member.toString());
}

QString memberOfDispid(const QMetaObject& meta, int dispid) {
  const QString prefix = QString::fromLatin1(classinfo::kDispIdPrefix);
  for (int i = 0; i < meta.classInfoCount(); ++i) {
    const QMetaClassInfo info = meta.classInfo(i);
    const QString name = QString::fromUtf8(info.name());
    // The prefix must stand at the start, so "EventDispId:Changed" is not taken for a member
    // although it contains "DispId:".
    if (name.startsWith(prefix) && QByteArray(info.value()).toInt() == dispid)
      return name.mid(prefix.size());
  }
  return {};
}

// A missing or malformed ClassID entry gives a null id.
QUuid classIdOf(const QMetaObject& meta) {
  return QUuid::fromString(classInfo(meta, QString::fromLatin1(classinfo::kClassId)));
}

}  // namespace vantiro::automation
