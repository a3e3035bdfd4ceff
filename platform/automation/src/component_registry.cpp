/*
 * Turns the class info of a meta-object into groups of an INI file, and answers lookups from that
 * file. Every write goes through edit, which checks the file, applies the change and reports
 * whether it reached the disk; the lookups open the file anew each time, so no state is held
 * between calls except its path. Class, type library and interface groups are named by the id in
 * one normal form, which lets a lookup by QUuid find what was written from class-info text.
 */
#include "vantiro/automation/component_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "vantiro/automation/type_info.h"

namespace vantiro::automation {

namespace {

QString info(const QMetaObject& meta, const char* name) {
  return classInfo(meta, QString::fromLatin1(name));
}

// Keys use ids without braces: QSettings would escape the braces.
QString keyId(const QString& id) { return QUuid::fromString(id).toString(QUuid::WithoutBraces); }

// The id is parsed and printed again, so braces or letter case in the class info make no
// difference to the group name.
QString classGroup(const QString& id) { return QStringLiteral("CLSID/") + keyId(id); }

// QSettings reports a failed write only through status() after sync(); an
// existing read-only file is caught first so nothing half-written remains.
bool writable(const QString& file) {
  // An existing path must be a regular file, so a directory of that name is refused. For a new
  // file the missing folders are created here, before QSettings opens it.
  const QFileInfo fi(file);
  if (fi.exists()) return fi.isFile() && fi.isWritable();
  return QDir().mkpath(fi.absolutePath()) && QFileInfo(fi.absolutePath()).isWritable();
}

// The status is read after sync because setValue and remove only change the settings in memory.
// When the file check fails, the change is not run at all.
template <class Edit>
bool edit(const QString& file, Edit&& change) {
  if (!writable(file)) return false;
  QSettings settings(file, QSettings::IniFormat);
  change(settings);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace

QString ComponentRegistry::defaultLocation() {
  // A variable that is set but empty counts as unset and falls through to the per-user location.
  const QString overridden = qEnvironmentVariable("VANTIRO_COMPONENT_REGISTRY");
  if (!overridden.isEmpty()) return overridden;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/VantiroVideoConverter/components.ini");
}

ComponentRegistry::ComponentRegistry(QString file) : file_(std::move(file)) {}

bool ComponentRegistry::registerClass(const QMetaObject& meta, const QString& serverPath) const {
  const QString classId = info(meta, classinfo::kClassId);
  const QString progId = info(meta, classinfo::kProgId);
  // An id that is missing or does not parse gives a null QUuid and is refused before the file is
  // touched.
  if (QUuid::fromString(classId).isNull()) return false;
  return edit(file_, [&](QSettings& s) {
    s.beginGroup(classGroup(classId));
    s.setValue("Default", info(meta, classinfo::kTypeName));
    s.setValue("InprocServer32", serverPath);
    // Writes a key only when the class info has a value, so absent facts do not appear as empty
    // entries.
    const auto optional = [&](const char* key, const char* entry) {
      const QString value = info(meta, entry);
      if (!value.isEmpty()) s.setValue(QString::fromLatin1(key), value);
    };
    optional("ThreadingModel", classinfo::kThreadingModel);
    optional("ProgID", classinfo::kProgId);
    optional("Version", classinfo::kVersion);
    optional("TypeLib", classinfo::kTypeLibraryId);
    optional("MiscStatus", classinfo::kMiscStatus);
    const QString bitmap = info(meta, classinfo::kToolboxBitmap);
    if (!bitmap.isEmpty()) {
      s.setValue("Control", true);
      // The value is the library path, a comma and the class-info entry: /opt/a.so with entry 5
      // gives "/opt/a.so, 5".
      s.setValue("ToolboxBitmap32", serverPath + QStringLiteral(", ") + bitmap);
    }
    if (info(meta, classinfo::kInsertable) == QStringLiteral("true")) s.setValue("Insertable", true);
    // Groups nest, so this one has to be closed first; otherwise the ProgID entry would land
    // inside the class's own group.
    s.endGroup();
    if (!progId.isEmpty()) {
      s.beginGroup(QStringLiteral("ProgID/") + progId);
      s.setValue("Default", info(meta, classinfo::kTypeName));
      s.setValue("CLSID", classId);
      s.endGroup();
    }
  });
}

bool ComponentRegistry::unregisterClass(const QMetaObject& meta) const {
  const QString classId = info(meta, classinfo::kClassId);
  const QString progId = info(meta, classinfo::kProgId);
  if (QUuid::fromString(classId).isNull()) return false;
  // Nothing registered is not a failure: the wanted state is reached.
  if (!QFileInfo::exists(file_)) return true;
  return edit(file_, [&](QSettings& s) {
    // Removing a group name takes all the keys below it as well.
    s.remove(classGroup(classId));
    if (!progId.isEmpty()) s.remove(QStringLiteral("ProgID/") + progId);
  });
}

bool ComponentRegistry::registerTypeLibrary(const QMetaObject& coclass, const QString& serverPath) const {
  const QString libraryId = info(coclass, classinfo::kTypeLibraryId);
  const QString version = info(coclass, classinfo::kTypeLibraryVersion);
  if (QUuid::fromString(libraryId).isNull() || version.isEmpty()) return false;
  return edit(file_, [&](QSettings& s) {
    // The version is part of the path, so two versions of one library have separate entries. Both
    // id and version are therefore required above.
    s.beginGroup(QStringLiteral("TypeLib/") + keyId(libraryId) + QLatin1Char('/') + version);
    s.setValue("Default", info(coclass, classinfo::kTypeLibraryHelp));
    s.setValue("Name", info(coclass, classinfo::kTypeLibrary));
    s.setValue("Server", serverPath);
    s.setValue("HelpFile", info(coclass, classinfo::kHelpFile));
    s.setValue("Flags", 0);
    s.endGroup();
    const auto writeInterface = [&](const char* idEntry, const char* nameEntry) {
      const QString id = info(coclass, idEntry);
      // A coclass without a valid id for this interface gets no entry for it, and the registration
      // still goes on.
      if (QUuid::fromString(id).isNull()) return;
      s.beginGroup(QStringLiteral("Interface/") + keyId(id));
      s.setValue("Default", info(coclass, nameEntry));
      s.setValue("TypeLib", libraryId);
      s.setValue("Version", version);
      s.endGroup();
    };
    writeInterface(classinfo::kInterfaceId, classinfo::kInterfaceName);
    writeInterface(classinfo::kEventsId, classinfo::kEventsName);
  });
}

bool ComponentRegistry::unregisterTypeLibrary(const QMetaObject& coclass) const {
  const QString libraryId = info(coclass, classinfo::kTypeLibraryId);
  const QString version = info(coclass, classinfo::kTypeLibraryVersion);
  if (QUuid::fromString(libraryId).isNull() || version.isEmpty()) return false;
  // Checked before edit, which could otherwise create folders just to remove nothing.
  if (!QFileInfo::exists(file_)) return true;
  return edit(file_, [&](QSettings& s) {
    s.remove(QStringLiteral("TypeLib/") + keyId(libraryId) + QLatin1Char('/') + version);
    for (const char* entry : {classinfo::kInterfaceId, classinfo::kEventsId}) {
      const QString id = info(coclass, entry);
      if (!QUuid::fromString(id).isNull()) s.remove(QStringLiteral("Interface/") + keyId(id));
    }
  });
}

QUuid ComponentRegistry::classIdOfProgId(const QString& progId) const {
  // A slash separates groups in a QSettings key, so a ProgID holding one would address a deeper
  // entry than its own.
  if (progId.isEmpty() || progId.contains(QLatin1Char('/'))) return {};
  const QSettings s(file_, QSettings::IniFormat);
  // A missing key reads as an empty string, which parses to the null id.
  return QUuid::fromString(s.value(QStringLiteral("ProgID/") + progId + QStringLiteral("/CLSID")).toString());
}

QString ComponentRegistry::serverOf(const QUuid& classId) const {
  if (classId.isNull()) return {};
  const QSettings s(file_, QSettings::IniFormat);
  // The id has to be written as keyId writes it, without braces, to match the group made by
  // registerClass.
  return s.value(QStringLiteral("CLSID/") + classId.toString(QUuid::WithoutBraces) + QStringLiteral("/InprocServer32"))
      .toString();
}

QStringList ComponentRegistry::allKeys() const {
  const QSettings s(file_, QSettings::IniFormat);
  return s.allKeys();
}

}  // namespace vantiro::automation
