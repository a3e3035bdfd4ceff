#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The symbols a file defines, demangled, one a line.
QStringList definedSymbols(const QString& path) {
  QProcess nm;
  nm.start("nm", {"--demangle", "--defined-only", path});
  if (!nm.waitForFinished(60000) || nm.exitCode() != 0) return {};
  return QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

// The tests' scripted stand-ins live in targets of their own: neither the
// program nor a library it ships holds any of them.
TEST(ShippedFiles, HoldNoFakes) {
  const QDir bin(qEnvironmentVariable("VANTIRO_BIN_DIR"));
  QStringList shipped = {"VantiroVideoConverter"};
  shipped += bin.entryList({"lib*.so"}, QDir::Files);
  ASSERT_TRUE(shipped.contains("libostrevane.so")) << shipped.join(' ').toStdString();
  ASSERT_TRUE(shipped.contains("libmorvecast.so")) << shipped.join(' ').toStdString();

  const QRegularExpression fake("fake", QRegularExpression::CaseInsensitiveOption);
  for (const QString& name : shipped) {
    SCOPED_TRACE(name.toStdString());
    const QStringList symbols = definedSymbols(bin.filePath(name));
    ASSERT_FALSE(symbols.isEmpty());
    const QStringList fakes = symbols.filter(fake);
    EXPECT_TRUE(fakes.isEmpty()) << fakes.size() << " fake symbols, first: " << fakes.value(0).toStdString();
  }
}
