/*
 * Stores the control's properties in a map keyed by dispid and translates between dispids and
 * names. Both ways of writing meet in putProperty, which refuses unknown dispids and unsupported
 * types before it stores anything. A property that was not written reads as an invalid QVariant,
 * and hasProperty tells whether a value is there.
 */
#include "vantiro/videoedit/video_edit.h"

#include <QMetaType>

namespace vantiro::videoedit {

namespace {

struct PropertyName {
  int dispid;
  const char* name;
};

// Dispids and names expand from one macro list, so the two can't drift apart.
constexpr PropertyName kPropertyNames[] = {
#define VANTIRO_VIDEOEDIT_NAME(dispid, name) {dispid, #name},
    VANTIRO_VIDEOEDIT_PROPERTIES(VANTIRO_VIDEOEDIT_NAME)
#undef VANTIRO_VIDEOEDIT_NAME
};

bool isAutomationType(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QString:
      return true;
    default:
      return false;
  }
}

}  // namespace

VideoEdit::VideoEdit(QWidget* parent) : QWidget(parent) {}

VideoEdit::~VideoEdit() = default;

bool VideoEdit::putProperty(int dispid, const QVariant& value) {
  if (propertyName(dispid).isEmpty() || !isAutomationType(value)) return false;
  m_properties.insert(dispid, value);
  // The value is stored first, so propertyWritten can already read it back.
  propertyWritten(dispid, value);
  return true;
}

bool VideoEdit::putPropertyByName(const QString& name, const QVariant& value) {
  const int dispid = propertyDispid(name);
  return dispid >= 0 && putProperty(dispid, value);
}

QVariant VideoEdit::propertyValue(VideoEditProperty property) const {
  return m_properties.value(static_cast<int>(property));
}

bool VideoEdit::hasProperty(VideoEditProperty property) const {
  return m_properties.contains(static_cast<int>(property));
}

void VideoEdit::VideoEditResetProperties() { m_properties.clear(); }

QString VideoEdit::propertyName(int dispid) {
  for (const auto& entry : kPropertyNames) {
    if (entry.dispid == dispid) return QString::fromLatin1(entry.name);
  }
  return {};
}

int VideoEdit::propertyDispid(const QString& name) {
  for (const auto& entry : kPropertyNames) {
    if (name == QLatin1String(entry.name)) return entry.dispid;
  }
  // putPropertyByName takes any negative number as an unknown name.
  return -1;
}

void VideoEdit::propertyWritten(int, const QVariant&) {}

}  // namespace vantiro::videoedit
