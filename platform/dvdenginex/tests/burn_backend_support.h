#pragma once

#include "engine_test_support.h"
#include "vantiro/dvdenginex/burn_engine_backend.h"
#include "vantiro/dvdenginex/data_disc_image.h"
#include "vantiro/dvdenginex/disc_device.h"
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/testing/test_drives.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vantiro::dvdenginex::testing {

// Runs an outside program; its exit code, with stdout and stderr in *output.
inline int run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(120000)) return -1;
  if (output) *output = QString::fromLocal8Bit(process.readAll());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

inline QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files with names readers tend to get wrong, at several depths and sizes.
inline void makeAwkwardTree(const QString& root) {
  writeFile(root + "/plain.txt", "plain\n");
  writeFile(root + "/With Spaces & Symbols (1).txt", QByteArray(5000, 's'));
  writeFile(root + "/Ünïcödé ñame €.dat", QByteArray(70000, 'u'));
  writeFile(root + "/a name that is rather longer than thirty-one characters.text", "long\n");
  writeFile(root + "/Deep/Deeper/Deepest/bottom.bin", QByteArray(2048 * 3 + 1, 'b'));
  writeFile(root + "/Deep/empty.txt", QByteArray());
  writeFile(root + "/UPPER.TXT", "upper\n");
  writeFile(root + "/MiXeD/two.dots.in.name.txt", "dots\n");
}

// A burning engine on the libburn back end with the drives of `drives`
// (a VANTIRO_VIRTUAL_DRIVES value); no real drive is looked at.
class BurnEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void TearDown() override { engine.reset(); }
  DVDEngineX& start(const QString& drives, BurnBackendHooks hooks = {}) {
    testDrives.use(drives);
    engine = std::make_unique<DVDEngineX>(makeBurnEngineBackend(std::move(hooks)));
    log = std::make_unique<EventLog>(*engine);
    engine->Initialize(false);
    return *engine;
  }
  // The distinct statuses of the Progress events, in order.
  QList<int> statuses() const {
    QList<int> found;
    for (const QString& line : log->starting("Progress ")) {
      const int status = line.section(' ', 4, 4).toInt();
      if (found.isEmpty() || found.last() != status) found.append(status);
    }
    return found;
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  vantiro::testing::ScopedTestDrives testDrives;
  QTemporaryDir dir;
  std::unique_ptr<DVDEngineX> engine;
  std::unique_ptr<EventLog> log;
};

}  // namespace vantiro::dvdenginex::testing
