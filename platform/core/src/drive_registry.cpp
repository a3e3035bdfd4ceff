/*
 * Builds the list of optical drives the program can use and answers lookups by letter or address.
 * A reload takes the real drives from an installed source or, without one, from a scan of /dev,
 * then parses the VANTIRO_VIRTUAL_DRIVES text into simulated drives. Letters are given over the
 * joined list, real drives first, and the result is kept until the next reload. Entries that
 * cannot be parsed become error texts beside the list and do not stop the others. Further helpers
 * answer for a drive's disc files, test writing and default capacity.
 */
#include "vantiro/core/drive_registry.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace vantiro::core {

namespace {

const QStringList& knownMediaTypes() {
  static const QStringList types = {"none",  "cd-rom", "cd-r",     "cd-rw", "dvd-rom",
                                    "dvd-r", "dvd-rw", "dvd-r-dl", "dvd+r", "dvd+r-dl",
                                    "dvd+rw", "dvd-ram", "bd-rom", "bd-r",  "bd-re"};
  return types;
}

// Guards realSource(); hold it for every access to the reference that function returns.
QMutex& sourceMutex() {
  static QMutex mutex;
  return mutex;
}

DriveRegistry::RealDriveSource& realSource() {
  static DriveRegistry::RealDriveSource source;
  return source;
}

// An unreadable file gives an empty text. simplified() drops the line end and the padding blanks
// around a sysfs value.
QString readSysText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(file.readAll()).simplified();
}

// Reads one entry such as "stdio:/tmp/a.img,media=dvd+r,speeds=4/8": a kind, a path, then options.
// The first mistake rejects the whole entry, with the reason in `error`, which must not be null.
std::optional<OpticalDrive> parseEntry(const QString& entry, QString* error) {
  const qsizetype colon = entry.indexOf(':');
  // Zero is refused as well as -1, so ":/tmp/a.img", with an empty kind, is an error.
  if (colon <= 0) {
    *error = QStringLiteral("missing kind: %1").arg(entry);
    return std::nullopt;
  }
  const QString kind = entry.left(colon).trimmed().toLower();
  // Only the first colon separates, so the path may hold more of them; a comma always ends it.
  const QStringList fields = entry.mid(colon + 1).split(',');
  OpticalDrive drive;
  drive.path = fields.first().trimmed();
  if (kind == "stdio") {
    drive.kind = DriveKind::StdioFile;
    drive.address = "stdio:" + drive.path;
  } else if (kind == "cuebin") {
    drive.kind = DriveKind::AudioRecorder;
    drive.address = "cuebin:" + drive.path;
  } else {
    *error = QStringLiteral("unknown kind \"%1\": %2").arg(kind, entry);
    return std::nullopt;
  }
  if (!QDir::isAbsolutePath(drive.path)) {
    *error = QStringLiteral("path is not absolute: %1").arg(entry);
    return std::nullopt;
  }
  QString name;
  for (qsizetype i = 1; i < fields.size(); ++i) {
    const QString option = fields[i].trimmed();
    const qsizetype eq = option.indexOf('=');
    const QString key = option.left(eq).trimmed().toLower();
    const QString value = eq < 0 ? QString() : option.mid(eq + 1).trimmed();
    // Without '=' eq is -1 and left(-1) keeps the whole option as the key; it is refused here, as
    // is the empty option a trailing comma leaves.
    if (eq < 0 || value.isEmpty()) {
      *error = QStringLiteral("option without value \"%1\": %2").arg(option, entry);
      return std::nullopt;
    }
    if (key == "media") {
      if (!knownMediaTypes().contains(value.toLower())) {
        *error = QStringLiteral("unknown media \"%1\": %2").arg(value, entry);
        return std::nullopt;
      }
      drive.medium.type = value.toLower();
    } else if (key == "state") {
      const QString state = value.toLower();
      if (state != "blank" && state != "appendable" && state != "closed") {
        *error = QStringLiteral("unknown state \"%1\": %2").arg(value, entry);
        return std::nullopt;
      }
      drive.medium.state = state;
    } else if (key == "blocks") {
      bool ok = false;
      const qint64 blocks = value.toLongLong(&ok);
      if (!ok || blocks <= 0) {
        *error = QStringLiteral("bad block count \"%1\": %2").arg(value, entry);
        return std::nullopt;
      }
      drive.medium.capacityBlocks = blocks;
    } else if (key == "name") {
      name = value;
    } else if (key == "speeds") {
      for (const QString& part : value.split('/')) {
        bool ok = false;
        const int speed = part.trimmed().toInt(&ok);
        if (!ok || speed <= 0) {
          *error = QStringLiteral("bad speed \"%1\": %2").arg(part, entry);
          return std::nullopt;
        }
        // Speeds add up when the option is repeated, whereas a repeated single-valued option keeps
        // its last value.
        drive.writeSpeeds.append(speed);
      }
    } else if (key == "writer" || key == "testwrite") {
      const QString flag = value.toLower();
      if (flag != "yes" && flag != "no") {
        *error = QStringLiteral("option %1 takes yes or no: %2").arg(key, entry);
        return std::nullopt;
      }
      if (key == "writer") {
        drive.isWriter = flag == "yes";
      } else {
        drive.testWrite = flag == "yes";
      }
    } else {
      *error = QStringLiteral("unknown option \"%1\": %2").arg(key, entry);
      return std::nullopt;
    }
  }
  // Filled in after the loop so that "blocks" and "media" may come in either order and an explicit
  // block count wins.
  if (drive.medium.capacityBlocks == 0) drive.medium.capacityBlocks = defaultCapacityBlocks(drive.medium.type);
  drive.displayName = name.isEmpty() ? QStringLiteral("Virtual %1 Recorder").arg(drive.medium.type.toUpper()) : name;
  return drive;
}

}  // namespace

bool audioRecorderHoldsDisc(const QString& folder) {
  const QDir dir(folder);
  return dir.exists("disc.bin") || dir.exists("disc.cue");
}

// Moves the disc files into the first unused numbered folder: with ejected/1 present they go to
// ejected/2, so earlier discs are kept. When just one of the two files exists, the other rename
// simply fails.
void ejectAudioRecorder(const QString& folder) {
  if (!audioRecorderHoldsDisc(folder)) return;
  QDir dir(folder);
  int n = 1;
  while (dir.exists(QString("ejected/%1").arg(n))) ++n;
  const QString into = QString("ejected/%1").arg(n);
  dir.mkpath(into);
  for (const char* name : {"disc.bin", "disc.cue"}) dir.rename(name, into + "/" + name);
}

// An explicit "testwrite" option decides; otherwise the medium type does, and an empty type gives
// false.
bool simulatedTestWrite(const OpticalDrive& drive) {
  if (drive.testWrite) return *drive.testWrite;
  static const QStringList simulating = {"cd-r", "cd-rw", "dvd-r", "dvd-rw"};
  return simulating.contains(drive.medium.type);
}

// Gives 0 for a type not in the table, "none" included.
qint64 defaultCapacityBlocks(const QString& mediaType) {
  static const QHash<QString, qint64> sizes = {
      {"cd-rom", 359849},    {"cd-r", 359849},      {"cd-rw", 359849},     {"dvd-rom", 2295104},
      {"dvd-r", 2298496},    {"dvd-rw", 2298496},   {"dvd-r-dl", 4171712}, {"dvd+r", 2295104},
      {"dvd+r-dl", 4173824}, {"dvd+rw", 2295104},   {"dvd-ram", 2236704},  {"bd-rom", 12219392},
      {"bd-r", 12219392},    {"bd-re", 12219392},
  };
  return sizes.value(mediaType.toLower(), 0);
}

VirtualDriveList parseVirtualDrives(const QString& text) {
  VirtualDriveList list;
  for (const QString& raw : text.split(';')) {
    const QString entry = raw.trimmed();
    // Skips the empty pieces that a trailing or doubled ';' leaves.
    if (entry.isEmpty()) continue;
    QString error;
    if (auto drive = parseEntry(entry, &error)) {
      list.drives.append(*drive);
    } else {
      list.errors.append(error);
    }
  }
  return list;
}

QList<OpticalDrive> assignDriveLetters(const QList<OpticalDrive>& real, const QList<OpticalDrive>& virtualDrives) {
  QList<OpticalDrive> all = real + virtualDrives;
  for (qsizetype i = 0; i < all.size(); ++i) {
    const int offset = static_cast<int>(i);
    // 'Z' - 'D' is 22, so offsets 0 to 22 get D to Z; from the 24th drive on the letter is empty.
    all[i].letter = offset <= 'Z' - 'D' ? QString(QChar('D' + offset)) : QString();
  }
  return all;
}

QList<OpticalDrive> scanRealOpticalDrives() {
  QStringList nodes = QDir("/dev").entryList({"sr*"}, QDir::System | QDir::Files);
  QCollator numeric;
  numeric.setNumericMode(true);
  // Numeric order puts sr2 before sr10, which plain text order would not, and the letters follow
  // this order.
  std::sort(nodes.begin(), nodes.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) < 0; });
  QList<OpticalDrive> drives;
  for (const QString& node : nodes) {
    OpticalDrive drive;
    drive.kind = DriveKind::Optical;
    drive.path = "/dev/" + node;
    drive.address = drive.path;
    const QString sys = "/sys/block/" + node + "/device/";
    drive.displayName = (readSysText(sys + "vendor") + ' ' + readSysText(sys + "model")).simplified();
    if (drive.displayName.isEmpty()) drive.displayName = node;
    // The scan does not examine the disc, so its type and state stay empty.
    drive.medium.type.clear();
    drive.medium.state.clear();
    drives.append(drive);
  }
  return drives;
}

DriveRegistry::DriveRegistry() { reload(); }

DriveRegistry& DriveRegistry::instance() {
  static DriveRegistry registry;
  return registry;
}

// Takes effect at the next reload(); an empty function brings back the /dev scan.
void DriveRegistry::setRealDriveSource(RealDriveSource source) {
  QMutexLocker lock(&sourceMutex());
  realSource() = std::move(source);
}

void DriveRegistry::reload() {
  RealDriveSource source;
  {
    // The source is copied under the lock but called after its release, so a source that itself
    // calls setRealDriveSource() does not deadlock on this non-recursive mutex.
    QMutexLocker lock(&sourceMutex());
    source = realSource();
  }
  const QList<OpticalDrive> real = source ? source() : scanRealOpticalDrives();
  const VirtualDriveList virtualDrives = parseVirtualDrives(qEnvironmentVariable("VANTIRO_VIRTUAL_DRIVES"));
  drives_ = assignDriveLetters(real, virtualDrives.drives);
  errors_ = virtualDrives.errors;
}

QList<OpticalDrive> DriveRegistry::drives() const { return drives_; }

QStringList DriveRegistry::configurationErrors() const { return errors_; }

std::optional<OpticalDrive> DriveRegistry::byLetter(const QString& letter) const {
  QString wanted = letter.trimmed().toUpper();
  if (wanted.endsWith(':')) wanted.chop(1);
  // Drives past Z have an empty letter, so an empty request, or a bare ":", would otherwise match
  // one of them.
  if (wanted.isEmpty()) return std::nullopt;
  for (const auto& drive : drives_) {
    if (drive.letter == wanted) return drive;
  }
  return std::nullopt;
}

// Compares exactly, letter case included, and the first match wins when two entries share an
// address.
std::optional<OpticalDrive> DriveRegistry::byAddress(const QString& address) const {
  for (const auto& drive : drives_) {
    if (drive.address == address) return drive;
  }
  return std::nullopt;
}

}  // namespace vantiro::core
