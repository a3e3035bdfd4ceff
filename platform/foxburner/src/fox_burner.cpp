#include "vantiro/foxburner/fox_burner.h"

#include <QTimer>

namespace vantiro::foxburner {

namespace {

// The control until a real back end is installed: no drives, and a burn
// that ends at once with an error.
class NoDriveFoxBurner : public FoxBurner {
 public:
  using FoxBurner::FoxBurner;
  void SetProjectType(short&) override {}
  short DriveCount(short) override { return 0; }
  QString DriveName(short&) override { return {}; }
  // The letter and the eject setting are kept only so that callers read back what they set.
  QString DriveLetter() const override { return letter_; }
  void setDriveLetter(const QString& letter) override { letter_ = letter; }
  QString EjectAfterBurn() const override { return eject_; }
  void setEjectAfterBurn(const QString& value) override { eject_ = value; }
  void ClearContent() override {}
  void ResetProject() override {}
  void AddContentFile(const QString&, const QString&, const QString&, short, short) override {}
  void AddContentFolder(const QString&, const QString&, const QString&, qint32, short, short) override {}
  void PrepareImage() override {}
  void BurnIsoFile(const QString&) override { fail(); }
  void Burn() override { fail(); }
  void Abort() override {}
  QString MediaTypeText() const override { return kNoDiscText; }
  short DiscState() const override { return DiscState::Empty; }

 private:
  void fail() {
    // A zero timer delivers the signal from the event loop, after Burn or BurnIsoFile has
    // returned. Passing this as context drops the call if the burner is deleted first.
    QTimer::singleShot(0, this, [this] { emit Finished(QStringLiteral("No recorder is available.")); });
  }
  QString letter_;
  QString eject_;
};

// A local static is built on first use, so it is ready however early setFactory is called.
FoxBurner::Factory& installedFactory() {
  static FoxBurner::Factory factory;
  return factory;
}

}  // namespace

FoxBurner* FoxBurner::create(QObject* parent) {
  if (const auto& factory = installedFactory()) {
    if (FoxBurner* burner = factory(parent)) return burner;
  }
  return new NoDriveFoxBurner(parent);
}

void FoxBurner::setFactory(Factory factory) { installedFactory() = std::move(factory); }

// The index is padded to two digits: letter D, model X and index 3 give "D: [CD-RW] X (03)".
QString foxDriveName(const QString& letter, const QString& model, int index) {
  return QStringLiteral("%1: [CD-RW] %2 (%3)").arg(letter, model).arg(index, 2, 10, QChar('0'));
}

}  // namespace vantiro::foxburner
