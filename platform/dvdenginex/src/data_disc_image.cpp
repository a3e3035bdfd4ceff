#include "vantiro/dvdenginex/data_disc_image.h"

#include "compilation.h"
#include "folder_scan.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/dvdenginex/engine_codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace vantiro::dvdenginex {

namespace {

using Node = Compilation::Node;

// What a file entry keeps of its source on the disk.
struct SourceFacts {
  QString absolutePath;
  double size = 0;
  Compilation::Date modified;
};

SourceFacts factsOf(const ScannedEntry& source) {
  return {source.absoluteFilePath(), source.size(), Compilation::Date::fromMSecsSinceEpoch(source.lastModifiedMSecs())};
}

// A readable regular file (links followed), found with one stat: a listing
// adds every entry from the same source, so the calls add up.
std::optional<SourceFacts> readableFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat status {};
  if (native.isEmpty() || ::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
      ::access(native.constData(), R_OK) != 0) {
    return std::nullopt;
  }
  return SourceFacts{QFileInfo(path).absoluteFilePath(), static_cast<double>(status.st_size),
                     Compilation::Date::fromMSecsSinceEpoch(modifiedMSecsOf(status))};
}

std::unique_ptr<Node> fileNode(const QString& name, const SourceFacts& source) {
  auto node = std::make_unique<Node>();
  node->name = name;
  node->sourcePath = source.absolutePath;
  node->size = source.size;
  node->date = source.modified;
  return node;
}

std::unique_ptr<Node> folderNode(const QString& name, const QDateTime& date) {
  auto node = std::make_unique<Node>();
  node->name = name;
  node->isFolder = true;
  node->date = date;
  return node;
}

// The entry's own name in folder, or a unique one when the folder already
// holds that name in any letter case: the discs' names ignore case, and a
// Linux folder may hold "Case.txt" beside "case.txt" or a file "docs" beside
// a folder "Docs". Nothing already there is replaced or merged into.
QString freeName(Compilation& tree, Node& folder, const QString& name, const QDateTime& when) {
  return uniqueImageName(name, when, [&](const QString& n) { return tree.child(folder, n) != nullptr; });
}

// The folder `name` in `parent` for an add that has made the folders in
// `made` so far: a folder that was there before the add is merged into; a
// file of the name, or a twin this add made (differing in letter case),
// leaves it a new folder under a unique name, which joins `made` and whose
// item joins `created`.
Node& placeFolder(Compilation& tree, Node& parent, const QString& name, const QDateTime& now,
                  QSet<const Node*>& made, QList<ImageItem>& created) {
  Node* folder = tree.child(parent, name);
  if (!folder || !folder->isFolder || made.contains(folder)) {
    folder = &tree.insert(parent, folderNode(freeName(tree, parent, name, now), now));
    made.insert(folder);
    created.append(tree.itemOf(*folder));
  }
  return *folder;
}

void setFileSource(Node& node, const SourceFacts& source) {
  node.origin.reset();  // a file of the disk replaces one of an image
  node.sourcePath = source.absolutePath;
  node.size = source.size;
  node.date = source.modified;
}

QString stripPattern(QString source) {
  for (const char* pattern : {"/*.*", "/*"}) {
    if (source.endsWith(QLatin1String(pattern))) {
      source.chop(static_cast<qsizetype>(qstrlen(pattern)));
      break;
    }
  }
  return source.isEmpty() ? QStringLiteral("/") : source;
}

}  // namespace

// ---- ImageFolder ------------------------------------------------------------

bool ImageFolder::AddFile(const QString& sourcePath, const QString& imagePath) {
  const QString path = normalizeImagePath(imagePath);
  const qsizetype slash = path.lastIndexOf('/');
  const QString name = path.mid(slash + 1);
  if (!Compilation::validName(name)) return false;
  const std::optional<SourceFacts> source = readableFile(sourcePath);
  if (!source) return false;

  Compilation& tree = *image_.compilation_;
  // Only a file of exactly this name is replaced, and only when the caller
  // agrees; any other entry of the name keeps its place and the new file
  // takes a unique name.
  if (Node* existing = tree.find(path); existing && !existing->isFolder && existing->name == name) {
    if (!image_.engine_.confirm(QStringLiteral("The file %1 is already in the image. Replace it?").arg(path))) {
      return false;
    }
  }
  // The question may have let the compilation change: look everything up again.
  QList<ImageItem> created;
  Node* folder = tree.ensureFolder(slash <= 0 ? QString(kImageRoot) : path.left(slash), &created);
  if (folder) {
    if (Node* existing = tree.child(*folder, name); existing && !existing->isFolder && existing->name == name) {
      setFileSource(*existing, *source);
    } else {
      tree.insert(*folder, fileNode(freeName(tree, *folder, name, QDateTime::currentDateTime()), *source));
    }
  }
  for (const ImageItem& item : created) emit image_.engine_.FolderAdded(item);
  return folder != nullptr;
}

bool ImageFolder::AddFolder(const QString& sourceFolder, const QString& imagePath) {
  const QString sourceRoot = stripPattern(sourceFolder);
  const QFileInfo source(sourceRoot);
  const QString path = normalizeImagePath(imagePath);
  if (!source.isDir() || !source.isReadable()) return false;
  if (path != kImageRoot && !Compilation::validName(imageName(path))) return false;

  Compilation& tree = *image_.compilation_;
  const QDateTime now = QDateTime::currentDateTime();
  QList<ImageItem> created;
  // Folders this add makes: a folder of the disk never merges into one of
  // them (a twin differing in letter case is a folder of its own), while it
  // does merge into a folder the compilation held before.
  QSet<const Node*> made;
  // In a folder that was there before, what an earlier add of the same disk
  // folder put there, by source: adding it again brings that up to date
  // instead of doubling it, whatever names its entries took.
  QHash<const Node*, QHash<QString, Node*>> earlierBySource;
  const auto addedBefore = [&](Node& parent, const QString& diskPath) -> Node* {
    if (made.contains(&parent)) return nullptr;
    auto it = earlierBySource.find(&parent);
    if (it == earlierBySource.end()) {
      it = earlierBySource.insert(&parent, {});
      for (const auto& c : parent.children) {
        if (!c->sourcePath.isEmpty()) it->insert(c->sourcePath, c.get());
      }
    }
    return it->value(diskPath, nullptr);
  };
  Node* top = tree.ensureFolder(imageParentPath(path), &created);
  if (!top) return false;
  if (path != kImageRoot) {
    top = &placeFolder(tree, *top, imageName(path), now, made, created);
    if (top->sourcePath.isEmpty()) top->sourcePath = source.absoluteFilePath();
  }

  // Each disk folder's node; parents are listed before their children.
  QHash<QString, Node*> nodeOfFolder{{source.absoluteFilePath(), top}};
  for (const ScannedEntry& entry : scanFolder(source.absoluteFilePath())) {
    Node* parent = nodeOfFolder.value(entry.absolutePath());
    if (!parent) continue;
    Node* earlier = addedBefore(*parent, entry.absoluteFilePath());
    if (entry.isDir()) {
      Node* folder =
          earlier && earlier->isFolder ? earlier : &placeFolder(tree, *parent, entry.fileName(), now, made, created);
      if (folder->sourcePath.isEmpty()) folder->sourcePath = entry.absoluteFilePath();
      folder->date = Compilation::Date::fromMSecsSinceEpoch(entry.lastModifiedMSecs());
      nodeOfFolder.insert(entry.absoluteFilePath(), folder);
      continue;
    }
    const SourceFacts facts = factsOf(entry);
    if (earlier && !earlier->isFolder) {
      setFileSource(*earlier, facts);
    } else {
      tree.insert(*parent, fileNode(freeName(tree, *parent, entry.fileName(), now), facts));
    }
  }
  for (const ImageItem& item : created) {
    // A handler may have removed it meanwhile; report only what is still there.
    if (Node* node = tree.find(item.ImagePath); node && node->isFolder) emit image_.engine_.FolderAdded(tree.itemOf(*node));
  }
  return true;
}

bool ImageFolder::RenameFile(const QString& imagePath, const QString& newName) {
  return rename(imagePath, newName, false);
}

bool ImageFolder::RenameFolder(const QString& imagePath, const QString& newName) {
  return rename(imagePath, newName, true);
}

bool ImageFolder::rename(const QString& imagePath, const QString& newName, bool folder) {
  Compilation& tree = *image_.compilation_;
  Node* node = tree.find(imagePath);
  if (!node || !node->parent || node->isFolder != folder || !Compilation::validName(newName)) return false;
  if (Node* clash = tree.child(*node->parent, newName); clash && clash != node) return false;
  if (node->name == newName) return true;

  // Previous paths of the entry and, for a folder, of the folders below it.
  QList<ImageItem> before = {tree.itemOf(*node)};
  for (const ImageItem& item : tree.preOrder(*node)) {
    if (item.IsFolder) before.append(item);
  }
  const QString oldPrefix = before.first().ImagePath;
  tree.rename(*node, newName);
  const QString newPrefix = tree.pathOf(*node);

  QList<ImageItem> renamed;
  for (const ImageItem& old : before) {
    Node* now = tree.find(newPrefix + old.ImagePath.mid(oldPrefix.size()));
    if (!now) continue;
    ImageItem item = tree.itemOf(*now);
    item.PreviousPath = old.ImagePath;
    renamed.append(item);
  }
  for (const ImageItem& item : renamed) emit image_.engine_.ItemRenamed(item);
  return true;
}

bool ImageFolder::RemoveItem(const QString& imagePath) {
  Compilation& tree = *image_.compilation_;
  Node* node = tree.find(imagePath);
  if (!node || !node->parent) return false;
  const QList<ImageItem> removed = tree.postOrder(*node);
  tree.detach(*node);
  for (const ImageItem& item : removed) emit image_.engine_.ItemRemoved(item);
  return true;
}

void ImageFolder::ListFolder(const QString& imagePath) {
  Compilation& tree = *image_.compilation_;
  Node* node = tree.find(imagePath);
  if (!node || !node->isFolder) return;
  QList<ImageItem> files;
  for (const auto& c : Compilation::children(*node)) {
    if (!c->isFolder) files.append(tree.itemOf(*c));
  }
  for (const ImageItem& item : files) emit image_.engine_.FileListed(item);
}

void ImageFolder::Clear() {
  image_.compilation_->clear();
  emit image_.engine_.ImageCleared();
}

// ---- DataDiscImage ----------------------------------------------------------

DataDiscImage::DataDiscImage(DVDEngineX& engine)
    : QObject(&engine), engine_(engine), compilation_(std::make_unique<Compilation>()), root_(*this) {}

DataDiscImage::~DataDiscImage() = default;

long DataDiscImage::BlockSize() const { return kDataBlockBytes; }

double DataDiscImage::RequiredBytes() const {
  return engine_.backend().requiredBytes(compilation_->allUndated(), settings_);
}

QList<ImageItem> DataDiscImage::items() const { return compilation_->all(); }

bool DataDiscImage::startWrite(int target, const QString& path, DiscDevice* device) {
  DataWriteRequest request;
  request.target = static_cast<DataWriteRequest::Target>(target);
  request.device = device ? device->index() : -1;
  request.path = path;
  request.settings = settings_;
  request.entries = compilation_->allUndated();
  return engine_.startJob(this, DVDEngineX::JobKind::Write, settings_.AutoVerify,
                          [&](std::shared_ptr<EngineEvents> events) {
                            return engine_.backend().startDataWrite(request, std::move(events));
                          });
}

bool DataDiscImage::WriteDisc(DiscDevice* device) {
  if (!device) return false;
  device->RefreshDisc(true);
  return startWrite(static_cast<int>(DataWriteRequest::Target::Disc), {}, device);
}

bool DataDiscImage::WriteImageFile(const QString& path, DiscDevice* device) {
  if (!device || !QFileInfo(path).isFile()) return false;
  device->RefreshDisc(true);
  return startWrite(static_cast<int>(DataWriteRequest::Target::ImageFileToDisc), QFileInfo(path).absoluteFilePath(),
                    device);
}

bool DataDiscImage::SaveIsoFile(const QString& path) {
  if (path.isEmpty()) return false;
  return startWrite(static_cast<int>(DataWriteRequest::Target::IsoFile), QFileInfo(path).absoluteFilePath(), nullptr);
}

void DataDiscImage::Abort() { engine_.abortJob(this); }

bool DataDiscImage::addContents(const ImageContents& contents) {
  Compilation& tree = *compilation_;
  const QDateTime now = QDateTime::currentDateTime();
  QList<ImageItem> created;
  // As in a folder added from the disk: a folder merges only into a folder
  // that was there before, and an entry whose name is taken in another
  // letter case (a session written with Rock Ridge may hold both) takes a
  // unique name. Where each folder of the contents went, by its own path:
  QHash<QString, Node*> placed;
  QSet<const Node*> made;
  for (const ImageItem& entry : contents.entries) {
    const QString path = normalizeImagePath(entry.ImagePath);
    const QString name = imageName(path);
    if (path == kImageRoot || !Compilation::validName(name)) continue;
    Node* folder = placed.value(imageParentPath(path));
    if (!folder) folder = tree.ensureFolder(imageParentPath(path), &created);
    if (!folder) continue;
    if (entry.IsFolder) {
      placed.insert(path, &placeFolder(tree, *folder, name, now, made, created));
      continue;
    }
    Node* existing = tree.child(*folder, name);
    if (!existing || existing->isFolder || existing->name != name) {
      auto node = std::make_unique<Node>();
      node->name = freeName(tree, *folder, name, now);
      existing = &tree.insert(*folder, std::move(node));
    }
    existing->sourcePath = entry.SourcePath;
    existing->size = entry.Size;
    existing->date = entry.FileDate;
    existing->origin = entry.Origin;
  }
  for (const ImageItem& item : created) {
    if (Node* node = tree.find(item.ImagePath); node && node->isFolder) emit engine_.FolderAdded(tree.itemOf(*node));
  }
  return true;
}

bool DataDiscImage::OpenImageFile(const QString& path, long mode) {
  if (engine_.isJobRunning()) return false;
  const auto contents = engine_.backend().readImageFile(path, mode);
  return contents && addContents(*contents);
}

bool DataDiscImage::ImportLastSession(DiscDevice* device, long, long) {
  if (!device || engine_.isJobRunning()) return false;
  const auto contents = engine_.backend().readLastSession(device->index());
  if (!contents) return false;
  settings_.VolumeInfo.VolumeLabel = contents->volumeLabel;
  return addContents(*contents);
}

bool DataDiscImage::EnableBoot(bool enable) {
  if (!enable) {
    settings_.BootEnabled = false;
    return true;
  }
  const ImageBootOptions& boot = settings_.BootOptions;
  const QFileInfo file(boot.BootImageFile);
  bool usable = file.isFile() && file.isReadable() && file.size() > 0 && boot.Platform >= 0 && boot.Platform <= 2 &&
                boot.Emulation >= 0 && boot.Emulation <= 4;
  if (usable) {
    switch (boot.Emulation) {
      case 0: usable = boot.SectorCount > 0; break;
      case 1: usable = file.size() == 1228800; break;
      case 2: usable = file.size() == 1474560; break;
      case 3: usable = file.size() == 2949120; break;
      default: break;
    }
  }
  if (usable) settings_.BootEnabled = true;
  return usable;
}

}  // namespace vantiro::dvdenginex
