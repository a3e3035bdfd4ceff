#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace vantiro::foxburner {

// FoxBurner::SetProjectType values.
namespace ProjectType {
constexpr short BinCue = 1;
constexpr short IsoImage = 2;
constexpr short UdfVideoDvd = 5;
constexpr short UdfIsoVideoDvd = 8;
}  // namespace ProjectType

// FoxBurner::DiscState values.
namespace DiscState {
constexpr short Empty = 0;
constexpr short Appendable = 1;
constexpr short Closed = 2;
}  // namespace DiscState

// FoxBurner::MediaTypeText when the drive holds no disc.
inline constexpr char kNoDiscText[] = "BS_NDEF";

// The Bin/Cue, ISO and VIDEO_TS CD burner. The Bin/Cue burner holds one
// (FoxBurner1) and FormFoxDriveData a second to look at the disc in a drive.
//
// Drives are named by the drive registry's letters. DriveName(i) reads
// "<letter>: [CD-RW] <vendor and model> (<two-digit index>)": the letter and
// colon, a blank, an eight-character kind, the model from the 12th character
// on, and a five-character tail. Folders inside the disc image are
// '/'-separated ("/" is the root, "/Video_Ts/" a folder below it).
//
// A burn (Burn or BurnIsoFile) returns at once; the control then raises
// Progress and, at the end, exactly one Finished: with an empty text on
// success, else the error. Abort stops a running burn (Finished follows);
// with no burn running it does nothing and raises nothing.
class FoxBurner : public QObject {
  Q_OBJECT

 public:
  using Factory = std::function<FoxBurner*(QObject* parent)>;

  using QObject::QObject;

  // A new control from the installed factory: the real back end once it
  // exists, the tests' fakes; until then a burner without drives.
  static FoxBurner* create(QObject* parent = nullptr);
  // An empty function restores the default.
  static void setFactory(Factory factory);

  virtual void SetProjectType(short& projectType) = 0;
  virtual short DriveCount(short flag) = 0;
  virtual QString DriveName(short& index) = 0;

  virtual QString DriveLetter() const = 0;
  virtual void setDriveLetter(const QString& letter) = 0;
  // Text of the "Eject After Burn" setting as stored ("True", "False", "1", ...).
  virtual QString EjectAfterBurn() const = 0;
  virtual void setEjectAfterBurn(const QString& value) = 0;

  virtual void ClearContent() = 0;
  virtual void ResetProject() = 0;
  virtual void AddContentFile(const QString& path, const QString& imageFolder, const QString& pattern, short flagA,
                              short flagB) = 0;
  virtual void AddContentFolder(const QString& path, const QString& imageFolder, const QString& pattern,
                                qint32 attributes, short flagA, short layout) = 0;
  virtual void PrepareImage() = 0;
  virtual void BurnIsoFile(const QString& path) = 0;
  virtual void Burn() = 0;
  virtual void Abort() = 0;

  // The disc in the drive of DriveLetter.
  virtual QString MediaTypeText() const = 0;  // kNoDiscText, "CD-R", "CD-RW", "DVD+RW", ...
  virtual short DiscState() const = 0;

 signals:
  void Progress(float& percent);
  void Finished(const QString& errorText);
};

// "<letter>: [CD-RW] <model> (<index>)", the form DriveName answers in.
QString foxDriveName(const QString& letter, const QString& model, int index);

}  // namespace vantiro::foxburner
