#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <cstdint>

namespace vantiro::automation {

// One pass of a control's persistent properties in either direction: saving
// fills the bag from the control, loading sets the control from the bag, and
// a missing entry loads as its default (so loading an empty bag resets).
class PropertyExchange {
 public:
  static PropertyExchange forSave() { return PropertyExchange(false, {}); }
  static PropertyExchange forLoad(QVariantMap bag) { return PropertyExchange(true, std::move(bag)); }

  bool isLoading() const { return loading_; }

  // The property-set version, kept with the data: major in the high 16 bits.
  // On load, `version` receives the stored one (the given one when absent).
  void exchangeVersion(std::uint32_t& version);
  void exchange(const QString& name, bool& value, bool defaultValue);

  const QVariantMap& bag() const { return bag_; }

  // The bag as bytes for a container's storage, and back; false on bytes
  // that are not a saved bag.
  static QByteArray serialize(const QVariantMap& bag);
  static bool deserialize(const QByteArray& bytes, QVariantMap* bag);

 private:
  PropertyExchange(bool loading, QVariantMap bag) : loading_(loading), bag_(std::move(bag)) {}

  bool loading_;
  QVariantMap bag_;
};

constexpr std::uint32_t makeVersion(std::uint16_t major, std::uint16_t minor) {
  return (std::uint32_t{major} << 16) | minor;
}

}  // namespace vantiro::automation
