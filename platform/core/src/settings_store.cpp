/*
 * Keeps settings as text in a per-user INI file, each value under a "section/key" path. The bool
 * and float methods are thin layers over getSetting and saveSetting, with the stored-text helpers
 * converting both ways, so all values share one textual form. An absent entry gives the caller's
 * default; text that cannot be read gives the default for a bool but nullopt for a float, which
 * lets a caller tell damage from absence.
 */
#include "vantiro/core/settings_store.h"

#include "vantiro/core/stored_text.h"

#include <QSettings>
#include <QStringList>

#include <cmath>
#include <limits>

namespace vantiro::core {

namespace {

QString keyPath(const QString& section, const QString& key) { return section + '/' + key; }

}  // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            "VantiroVideoConverter", kApplicationName)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::fileName() const { return settings_->fileName(); }

QString SettingsStore::getSetting(const QString& section, const QString& key,
                                  const QString& defaultValue) const {
  const QVariant value = settings_->value(keyPath(section, key));
  // Invalid means the entry is absent; an entry that is present but empty comes back as empty
  // text, not as the default.
  if (!value.isValid()) return defaultValue;
  // An unquoted value with commas comes back from INI as a list; it was text.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(", ");
  return value.toString();
}

void SettingsStore::saveSetting(const QString& section, const QString& key, const QString& value) {
  settings_->setValue(keyPath(section, key), value);
  // Writes the change out at once instead of leaving it to a later event loop pass or the
  // destructor.
  settings_->sync();
}

bool SettingsStore::contains(const QString& section, const QString& key) const {
  return settings_->contains(keyPath(section, key));
}

bool SettingsStore::getBool(const QString& section, const QString& key, bool defaultValue) const {
  if (!contains(section, key)) return defaultValue;
  // Numbers count too: "2" reads as true and "0" as false, while "maybe" falls back to the
  // default.
  return parseStoredBool(getSetting(section, key)).value_or(defaultValue);
}

void SettingsStore::saveBool(const QString& section, const QString& key, bool value) {
  saveSetting(section, key, formatStoredBool(value));
}

std::optional<float> SettingsStore::getSingle(const QString& section, const QString& key,
                                              float defaultValue) const {
  if (!contains(section, key)) return defaultValue;
  const auto number = parseStoredNumber(getSetting(section, key));
  // Beyond the single-precision range the conversion overflows: unreadable.
  if (!number || std::fabs(*number) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*number);
}

void SettingsStore::saveSingle(const QString& section, const QString& key, float value) {
  saveSetting(section, key, formatStoredSingle(value));
}

}  // namespace vantiro::core
