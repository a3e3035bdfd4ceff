#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace vantiro::core {

// The per-user settings: an INI file under the application name, one group
// per section, every value kept as text.
class SettingsStore {
 public:
  static constexpr const char* kApplicationName = "Vantiro Video Converter";

  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Where the store lives ($XDG_CONFIG_HOME/VantiroVideoConverter/...).
  QString fileName() const;

  // The stored text, or `defaultValue` when the key is missing.
  QString getSetting(const QString& section, const QString& key, const QString& defaultValue = {}) const;
  // Written through at once.
  void saveSetting(const QString& section, const QString& key, const QString& value);
  bool contains(const QString& section, const QString& key) const;

  // A stored Boolean; a missing or unreadable value gives `defaultValue`.
  bool getBool(const QString& section, const QString& key, bool defaultValue) const;
  void saveBool(const QString& section, const QString& key, bool value);

  // A stored single-precision number; missing gives `defaultValue`, text that
  // is not a number gives nothing.
  std::optional<float> getSingle(const QString& section, const QString& key, float defaultValue) const;
  void saveSingle(const QString& section, const QString& key, float value);

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace vantiro::core
