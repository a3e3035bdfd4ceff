// Images written here are read back by outside readers (isoinfo, xorriso, 7z,
// bsdtar) and must give back the source tree byte for byte.
#include "test_support.h"
#include "vantiro/mastering/image_stream.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// The size check is an EXPECT, so a mismatch is reported but the path is still returned and the
// outside readers run on the image as well.
std::string writeImage(const std::string& source, const ImageSettings& settings, const std::string& image) {
  Compilation c;
  c.addTree(source, "/");
  ImageStream stream(c, settings);
  writeImageFile(stream, image);
  EXPECT_EQ(std::filesystem::file_size(image), stream.requiredBytes());
  return image;
}

// The name also labels failures, names the target folder and selects the skip list; command only
// builds the argument list, and the test runs it. Lambdas fit this plain function pointer because
// they capture nothing.
struct Extractor {
  const char* name;
  std::vector<std::string> (*command)(const std::string& image, const std::string& into);
};

const Extractor kExtractors[] = {
    {"xorriso",
     [](const std::string& image, const std::string& into) {
       return std::vector<std::string>{"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", into};
     }},
    {"7z", [](const std::string& image, const std::string& into) {
       // 7z wants the folder joined to -o without a space, and -y keeps it from waiting for an
       // answer.
       return std::vector<std::string>{"7z", "x", "-y", "-o" + into, image};
     }},
    {"bsdtar", [](const std::string& image, const std::string& into) {
       return std::vector<std::string>{"bsdtar", "-xf", image, "-C", into};
     }},
};

struct Case {
  int fileSystems;
  int level;
  bool versionSuffix;
  bool longJoliet;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << "fs " << c.fileSystems << " level " << c.level << (c.versionSuffix ? " ;1" : "") << (c.longJoliet ? " long" : "");
}

// GoogleTest takes only letters, digits and underscores here and needs unique names, so the " ;1"
// of PrintTo cannot be used: Case{3, 1, true, false} becomes fs3_level1_version.
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
  const Case& c = param.param;
  return "fs" + std::to_string(c.fileSystems) + "_level" + std::to_string(c.level) +
         (c.versionSuffix ? "_version" : "") + (c.longJoliet ? "_longJoliet" : "");
}

class Extraction : public ::testing::TestWithParam<Case> {};

TEST_P(Extraction, EveryReaderGetsTheSourceTreeBack) {
  const Case c = GetParam();
  TempDir dir;
  testing::makeAwkwardTree(dir / "src");
  ImageSettings settings;
  settings.fileSystems = c.fileSystems;
  settings.isoLevel = c.level;
  settings.isoVersionSuffix = c.versionSuffix;
  settings.longJolietNames = c.longJoliet;
  settings.volumeLabel = "Test Disc";
  const std::string image = writeImage(dir / "src", settings, dir / "out.iso");

  std::string out;
  ASSERT_EQ(testing::run({"isoinfo", "-d", "-i", image}, &out), 0) << out;
  // The label was set in mixed case, and the volume descriptor must hold it in capitals.
  EXPECT_NE(out.find("Volume id: TEST DISC"), std::string::npos) << out;
  // Comparing two truth values checks both ways: Joliet must be found when asked for and must be
  // absent otherwise.
  EXPECT_EQ(out.find("Joliet with UCS level 3 found") != std::string::npos, (c.fileSystems & kJoliet) != 0) << out;
  ASSERT_EQ(testing::run({"isoinfo", "-l", "-i", image}, &out), 0) << out;
  if (c.fileSystems & kJoliet) {
    ASSERT_EQ(testing::run({"isoinfo", "-J", "-l", "-i", image}, &out), 0) << out;
  }
  // isoinfo prints Joliet names only in 8-bit character sets; the non-ASCII
  // names are checked by extraction below.
  EXPECT_NE(out.find("name with spaces.doc"), std::string::npos) << out;
  // This name has exactly 64 characters, the usual Joliet limit, so it must be listed whole even
  // without longJoliet.
  EXPECT_NE(out.find("a very long file name that does not fit in eight plus three.text"), std::string::npos) << out;

  for (const auto& x : kExtractors) {
    // One folder per reader, such as x-7z, so files left by one cannot make another's comparison
    // pass. It must exist beforehand because bsdtar -C does not create it.
    const std::string into = dir / (std::string("x-") + x.name);
    testing::makeFolders(into);
    ASSERT_EQ(testing::run(x.command(image, into), &out), 0) << x.name << ": " << out;
    std::string report;
    // Without Joliet, xorriso replaces bytes outside ASCII in plain ISO names
    // by its own choice; the other readers take them as they are.
    std::vector<std::string> skip;
    // The name is wrapped in a std::string because comparing two char pointers would compare
    // addresses, not text.
    if (!(c.fileSystems & kJoliet) && std::string(x.name) == "xorriso") skip = {"Ü*", "__n__c__d*"};
    EXPECT_TRUE(testing::sameTree(dir / "src", into, &report, skip)) << x.name << ":\n" << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, Extraction,
                         ::testing::Values(Case{3, 1, true, false}, Case{3, 2, false, false}, Case{3, 3, true, true},
                                           Case{3, 1, false, true}, Case{1, 3, false, false}),
                         caseName);

}  // namespace
}  // namespace vantiro::mastering
