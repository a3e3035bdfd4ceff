#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringView>
#include <QUuid>

namespace vantiro::automation {

// A component's type library lives in its class info (Q_CLASSINFO), one entry
// per fact, so a client and the registry read it from the meta-object alone.
namespace classinfo {
inline constexpr char kClassId[] = "ClassID";
inline constexpr char kProgId[] = "ProgID";
inline constexpr char kTypeName[] = "TypeName";  // registered type name of the class
inline constexpr char kVersion[] = "Version";
inline constexpr char kThreadingModel[] = "ThreadingModel";
inline constexpr char kToolboxBitmap[] = "ToolboxBitmap";
inline constexpr char kMiscStatus[] = "MiscStatus";
inline constexpr char kInsertable[] = "Insertable";
inline constexpr char kCoClass[] = "CoClass";
inline constexpr char kCoClassHelp[] = "CoClassHelp";
inline constexpr char kInterfaceId[] = "InterfaceID";
inline constexpr char kInterfaceName[] = "InterfaceName";
inline constexpr char kInterfaceHelp[] = "InterfaceHelp";
inline constexpr char kEventsId[] = "EventsID";
inline constexpr char kEventsName[] = "EventsName";
inline constexpr char kEventsHelp[] = "EventsHelp";
inline constexpr char kTypeLibraryId[] = "TypeLibraryID";
inline constexpr char kTypeLibrary[] = "TypeLibrary";
inline constexpr char kTypeLibraryVersion[] = "TypeLibraryVersion";
inline constexpr char kTypeLibraryHelp[] = "TypeLibraryHelp";
inline constexpr char kHelpFile[] = "HelpFile";
// Per member: "DispId:<name>", "EventDispId:<name>", "Help:<name>".
inline constexpr char kDispIdPrefix[] = "DispId:";
inline constexpr char kEventDispIdPrefix[] = "EventDispId:";
inline constexpr char kHelpPrefix[] = "Help:";
}  // namespace classinfo

inline constexpr int kDispidUnknown = -1;

// The value of a class-info entry, searched through the base classes too;
// empty when absent.
QString classInfo(const QMetaObject& meta, QStringView name);

// The DISPID of a member or property (kDispidUnknown when it has none).
int dispidOf(const QMetaObject& meta, QStringView member);
// The DISPID of an event.
int eventDispidOf(const QMetaObject& meta, QStringView event);
// The member's help string from the type library.
QString helpStringOf(const QMetaObject& meta, QStringView member);
// The member name of a DISPID, for a client that holds only numbers.
QString memberOfDispid(const QMetaObject& meta, int dispid);

QUuid classIdOf(const QMetaObject& meta);

}  // namespace vantiro::automation
