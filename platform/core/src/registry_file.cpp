/*
 * Reads registry values from a text file of bracketed key sections and name=value lines, and looks
 * them up by root, subkey and value name. Parsing and lookup build the same map key, a case-folded
 * key path, a newline and the case-folded value name, so letter case does not matter. Lines that
 * do not parse are skipped, and a file that cannot be opened gives an empty registry.
 */
#include "vantiro/core/registry_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace vantiro::core {

namespace {

// A quoted name or string with \\ and \" escapes; `pos` ends after the closing quote.
std::optional<QString> readQuoted(const QString& line, qsizetype& pos) {
  // Without a closing quote the result is empty and `pos` is left at the end of the line.
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  QString text;
  for (++pos; pos < line.size(); ++pos) {
    const QChar c = line[pos];
    if (c == '"') {
      ++pos;
      return text;
    }
    // A backslash makes the next character literal, whatever it is; one at the very end of the
    // line stands for itself.
    if (c == '\\' && pos + 1 < line.size()) ++pos;
    text += line[pos];
  }
  return std::nullopt;
}

QString canonicalKey(QString key) {
  while (key.endsWith('\\')) key.chop(1);
  return key.toCaseFolded();
}

}  // namespace

QString RegistryFile::entryKey(const QString& root, const QString& subKey, const QString& valueName) {
  // For example, "HKLM", "Soft\" and "Dir" give "hklm\soft", a newline and "dir".
  return canonicalKey(root + '\\' + subKey) + '\n' + valueName.toCaseFolded();
}

QString RegistryFile::defaultFileName() {
  const QString overridden = qEnvironmentVariable("VANTIRO_REGISTRY_FILE");
  if (!overridden.isEmpty()) return overridden;
  return QStringLiteral("/etc/VantiroVideoConverter/registry.ini");
}

RegistryFile RegistryFile::load() { return fromFile(defaultFileName()); }

RegistryFile RegistryFile::fromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return fromText(QString::fromUtf8(file.readAll()));
}

RegistryFile RegistryFile::fromText(const QString& text) {
  RegistryFile registry;
  QString section;
  for (const QString& raw : text.split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2);
      continue;
    }
    // A value before the first section header belongs to no key.
    if (section.isEmpty()) continue;

    qsizetype pos = 0;
    // Stays empty for the unnamed value, which is therefore looked up with an empty value name.
    QString name;
    if (line.startsWith('@')) {
      pos = 1;  // the key's unnamed value
    } else if (auto quoted = readQuoted(line, pos)) {
      name = *quoted;
    } else {
      continue;
    }
    while (pos < line.size() && line[pos].isSpace()) ++pos;
    if (pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    while (pos < line.size() && line[pos].isSpace()) ++pos;

    Entry entry;
    if (auto string = readQuoted(line, pos)) {
      // A string value ends at its first NUL, as the registry API returns it.
      const qsizetype nul = string->indexOf(QChar(0));
      entry = {RegistryType::String, nul < 0 ? *string : string->left(nul)};
    } else if (line.mid(pos).startsWith("dword:", Qt::CaseInsensitive)) {
      bool ok = false;
      // The digits are hexadecimal and end at a semicolon: "dword:0000000a ; ten" gives 10. A
      // number too big for 32 bits fails and the line is skipped.
      const uint number = line.mid(pos + 6).section(';', 0, 0).trimmed().toUInt(&ok, 16);
      if (!ok) continue;
      entry = {RegistryType::DWord, static_cast<std::uint32_t>(number)};
    } else {
      // Kept as a mark without its data; value() treats it as absent.
      entry = {RegistryType::Other, QString()};
    }
    // A later line for the same key and name replaces the earlier one.
    registry.entries_.insert(canonicalKey(section) + '\n' + name.toCaseFolded(), entry);
  }
  return registry;
}

std::optional<RegistryValue> RegistryFile::value(const QString& root, const QString& subKey,
                                                 const QString& valueName) const {
  const auto it = entries_.constFind(entryKey(root, subKey, valueName));
  if (it == entries_.cend() || it->type == RegistryType::Other) return std::nullopt;
  return it->value;
}

// Gives empty text for an absent value, so callers cannot tell it from an empty string. A DWORD of
// ffffffff comes out as "-1".
QString RegistryFile::valueText(const QString& root, const QString& subKey, const QString& valueName) const {
  const auto found = value(root, subKey, valueName);
  if (!found) return {};
  if (const auto* text = std::get_if<QString>(&*found)) return *text;
  // A DWORD reaches its callers as a signed 32-bit integer.
  return QString::number(static_cast<std::int32_t>(std::get<std::uint32_t>(*found)));
}

// Falls back to the running program's own folder when the value is missing or empty.
QString RegistryFile::installDir() const {
  const QString registered = valueText(kLocalMachine, kProductKey, "InstallDir");
  if (!registered.isEmpty()) return registered;
  return QCoreApplication::applicationDirPath();
}

}  // namespace vantiro::core
