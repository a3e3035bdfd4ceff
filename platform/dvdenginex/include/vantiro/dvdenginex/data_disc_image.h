#pragma once

#include "vantiro/dvdenginex/image_item.h"
#include "vantiro/dvdenginex/image_settings.h"

#include <QObject>
#include <QString>
#include <memory>

namespace vantiro::dvdenginex {

class Compilation;
class DVDEngineX;
class DataDiscImage;
class DiscDevice;
struct ImageContents;

// The folders of a data compilation. Image paths are '/'-separated (see
// image_item.h). Edits raise the engine's compilation events before they
// return; the events come after the change is complete, so a handler may
// pump window messages or edit the compilation again.
class ImageFolder {
 public:
  // Adds one file. False when the source is not a readable file, a folder
  // sits at the path or the user refuses the replacement of an existing file
  // (ConfirmRequest). Missing folders on the way are created (FolderAdded).
  bool AddFile(const QString& sourcePath, const QString& imagePath);
  // Adds a folder tree. The source may end in "/*.*" or "/*". Raises
  // FolderAdded for each folder it creates, parents first; files of the same
  // name are replaced. Symbolic links to folders are not followed.
  bool AddFolder(const QString& sourceFolder, const QString& imagePath);
  // Renames within the same folder. False when the entry is missing, is of
  // the other kind, the name is empty, contains '/' or clashes (letter case
  // ignored) with a sibling. Raises ItemRenamed for the entry and, for a
  // folder, for every folder below it.
  bool RenameFile(const QString& imagePath, const QString& newName);
  bool RenameFolder(const QString& imagePath, const QString& newName);
  // Removes a file or a folder tree, raising ItemRemoved deepest first.
  bool RemoveItem(const QString& imagePath);
  // Raises FileListed for each file directly in the folder, by name.
  void ListFolder(const QString& imagePath);
  // Empties the compilation and raises ImageCleared.
  void Clear();

 private:
  friend class DataDiscImage;
  explicit ImageFolder(DataDiscImage& image) : image_(image) {}
  bool rename(const QString& imagePath, const QString& newName, bool folder);
  DataDiscImage& image_;
};

// A data disc compilation and its write settings (DVDEngineX::CreateDataImage).
class DataDiscImage : public QObject {
  Q_OBJECT

 public:
  ~DataDiscImage() override;

  ImageFolder* RootFolder() { return &root_; }
  ImageVolumeInfo& VolumeInfo() { return settings_.VolumeInfo; }
  ImageBootOptions& BootOptions() { return settings_.BootOptions; }

  long FileSystem() const { return settings_.FileSystem; }
  void setFileSystem(long value) { settings_.FileSystem = value; }
  long IsoLevel() const { return settings_.IsoLevel; }
  void setIsoLevel(long value) { settings_.IsoLevel = value; }
  bool IsoDelimiters() const { return settings_.IsoDelimiters; }
  void setIsoDelimiters(bool value) { settings_.IsoDelimiters = value; }
  bool AllowLongJolietNames() const { return settings_.AllowLongJolietNames; }
  void setAllowLongJolietNames(bool value) { settings_.AllowLongJolietNames = value; }
  bool UseFileDates() const { return settings_.UseFileDates; }
  void setUseFileDates(bool value) { settings_.UseFileDates = value; }
  long ImageSettingA() const { return settings_.ImageSettingA; }
  void setImageSettingA(long value) { settings_.ImageSettingA = value; }
  long ImageSettingB() const { return settings_.ImageSettingB; }
  void setImageSettingB(long value) { settings_.ImageSettingB = value; }
  long WriteSpeed() const { return settings_.WriteSpeed; }
  void setWriteSpeed(long value) { settings_.WriteSpeed = value; }
  bool AutoVerify() const { return settings_.AutoVerify; }
  void setAutoVerify(bool value) { settings_.AutoVerify = value; }
  bool UseCache() const { return settings_.UseCache; }
  void setUseCache(bool value) { settings_.UseCache = value; }
  bool TestWrite() const { return settings_.TestWrite; }
  void setTestWrite(bool value) { settings_.TestWrite = value; }
  bool Finalize() const { return settings_.Finalize; }
  void setFinalize(bool value) { settings_.Finalize = value; }
  bool OptionalWriteFeature() const { return settings_.OptionalWriteFeature; }
  void setOptionalWriteFeature(bool value) { settings_.OptionalWriteFeature = value; }
  long WriteMode() const { return settings_.WriteMode; }
  void setWriteMode(long value) { settings_.WriteMode = value; }

  long BlockSize() const;
  double RequiredBytes() const;

  // Each returns at once, true when the job has started; the job then
  // reports through the engine's events and ends with one Progress of
  // status 9, 10 or 11. False when another job of the engine runs.
  bool WriteDisc(DiscDevice* device);
  bool WriteImageFile(const QString& path, DiscDevice* device);
  bool SaveIsoFile(const QString& path);
  // Stops this image's running write or save (status 10 follows); nothing
  // happens, and no event is raised, when none runs.
  void Abort();

  // Adds the contents of an image file (mode as the caller gives it) or of
  // the disc's last session to the compilation, raising FolderAdded; the
  // session also sets the volume label.
  bool OpenImageFile(const QString& path, long mode);
  bool ImportLastSession(DiscDevice* device, long argumentA, long argumentB);

  // Makes the image bootable with BootOptions (true), or not (false). False
  // when the options are unusable: no readable boot image file, a platform
  // or emulation out of range, a floppy image of the wrong size, or no
  // sectors to load without emulation.
  bool EnableBoot(bool enable);
  bool isBootEnabled() const { return settings_.BootEnabled; }

  // The whole compilation, parents before children.
  QList<ImageItem> items() const;
  const DataImageSettings& settings() const { return settings_; }

 private:
  friend class DVDEngineX;
  friend class ImageFolder;
  explicit DataDiscImage(DVDEngineX& engine);
  bool addContents(const ImageContents& contents);
  bool startWrite(int target, const QString& path, DiscDevice* device);

  DVDEngineX& engine_;
  std::unique_ptr<Compilation> compilation_;
  ImageFolder root_;
  DataImageSettings settings_;
};

}  // namespace vantiro::dvdenginex
