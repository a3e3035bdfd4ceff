/*
 * Saves or loads named values through the same calls: loading_ decides whether a value goes into
 * the bag or comes out of it. serialize and deserialize carry the bag to bytes and back, with a
 * magic number in front by which foreign data is told apart.
 */
#include "vantiro/automation/property_exchange.h"

#include <QDataStream>
#include <QIODevice>

namespace vantiro::automation {

namespace {
const QString kVersionKey = QStringLiteral("_Version");
constexpr quint32 kBagMagic = 0x56504231;  // "VPB1"
}  // namespace

void PropertyExchange::exchangeVersion(std::uint32_t& version) {
  if (!loading_) {
    bag_.insert(kVersionKey, static_cast<quint32>(version));
    return;
  }
  bool ok = false;
  const quint32 stored = bag_.value(kVersionKey).toUInt(&ok);
  // A missing or non-numeric entry leaves the caller's version as it was, whereas exchange falls
  // back to its default.
  if (ok) version = stored;
}

void PropertyExchange::exchange(const QString& name, bool& value, bool defaultValue) {
  if (!loading_) {
    bag_.insert(name, value);
    return;
  }
  const QVariant stored = bag_.value(name);
  value = stored.canConvert<bool>() && stored.isValid() ? stored.toBool() : defaultValue;
}

QByteArray PropertyExchange::serialize(const QVariantMap& bag) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // Both directions pin the same stream version, so the layout does not change with the Qt release
  // in use.
  out.setVersion(QDataStream::Qt_6_0);
  out << kBagMagic << bag;
  return bytes;
}

bool PropertyExchange::deserialize(const QByteArray& bytes, QVariantMap* bag) {
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0;
  // Read into a local first, so that a failure leaves the caller's bag untouched.
  QVariantMap read;
  in >> magic;
  if (magic != kBagMagic) return false;
  in >> read;
  if (in.status() != QDataStream::Ok) return false;
  *bag = std::move(read);
  return true;
}

}  // namespace vantiro::automation
