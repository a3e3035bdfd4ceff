/*
 * Parses registry export text and looks values up by root key, subkey and value name, then checks
 * where the install folder comes from. One sample serves both tests: parsed directly in the first,
 * and written to the file that load() reads in the second.
 */
#include "vantiro/core/registry_file.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "vantiro/testing/sandbox.h"

using namespace vantiro::core;

namespace {

const char* kSample = R"(; machine values
[HKEY_LOCAL_MACHINE\SOFTWARE\Vantiro Burner\Vantiro DVD Burner\Settings]
"InstallDir"="/opt/vantiro"
"Count"=dword:0000000a
"Negative"=dword:ffffffff
"Expand"=hex(2):41,00,00,00
"Binary"=hex:01,02
"Quoted"="say \"hi\" \\ there"
@="unnamed"

[HKEY_LOCAL_MACHINE\SOFTWARE\Apple Computer, Inc.\QuickTime\]
"InstallDir"="/opt/qt/"
)";

}  // namespace

TEST(RegistryFile, ReadsStringsAndNumbersOnly) {
  const auto registry = RegistryFile::fromText(kSample);
  const QString product = RegistryFile::kProductKey;
  const QString hklm = RegistryFile::kLocalMachine;
  struct Case { QString subKey; QString name; QString text; };
  const Case cases[] = {
      {product, "InstallDir", "/opt/vantiro"},
      {product, "installdir", "/opt/vantiro"},
      {product.toUpper(), "InstallDir", "/opt/vantiro"},
      {product, "Count", "10"},
      {product, "Negative", "-1"},
      {product, "Expand", ""},
      {product, "Binary", ""},
      {product, "Missing", ""},
      {product, "Quoted", "say \"hi\" \\ there"},
      {product, "", "unnamed"},
      {"SOFTWARE\\Apple Computer, Inc.\\QuickTime", "InstallDir", "/opt/qt/"},
      {"SOFTWARE\\Nowhere", "InstallDir", ""},
  };
  // Numbers come back as signed decimal text: 0000000a gives 10 and ffffffff gives -1. Both hex
  // forms give empty text, just as a missing value does.
  for (const auto& c : cases) {
    EXPECT_EQ(registry.valueText(hklm, c.subKey, c.name), c.text) << c.subKey.toStdString() << " " << c.name.toStdString();
  }
  // value() keeps the type, so a number can be told from the text "10".
  EXPECT_EQ(registry.value(hklm, product, "Count"), RegistryValue(std::uint32_t{10}));
  EXPECT_EQ(registry.value("HKEY_CURRENT_USER", product, "InstallDir"), std::nullopt);
}

TEST(RegistryFile, InstallDirComesFromTheFileOrDefaultsToTheProgramFolder) {
  int argc = 1;
  char name[] = "registry_test";
  char* argv[] = {name, nullptr};
  // applicationDirPath() needs a living application object, so this comes before the first load().
  QCoreApplication app(argc, argv);
  vantiro::testing::resetSandbox();

  const QString fileName = qEnvironmentVariable("VANTIRO_REGISTRY_FILE");
  EXPECT_EQ(RegistryFile::defaultFileName(), fileName);
  EXPECT_EQ(RegistryFile::load().installDir(), QCoreApplication::applicationDirPath());

  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kSample);
  file.close();
  EXPECT_EQ(RegistryFile::load().installDir(), "/opt/vantiro");
}
