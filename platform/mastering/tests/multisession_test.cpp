// A third session appended to two that xorriso wrote, read back by xorriso,
// 7z and bsdtar, which all see the files of every session.
#include "test_support.h"
#include "tree_listing.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

TEST(MultiSession, AppendsAThirdSessionThatKeepsTheEarlierFiles) {
  TempDir dir;
  testing::writeFile(dir / "all/first/one.txt", "session one\n");
  testing::writeFile(dir / "all/first/big one.bin", std::string(300000, 'o'));
  testing::writeFile(dir / "all/second/two.txt", "session two\n");
  testing::makeAwkwardTree(dir / "all/third");
  const std::string image = dir / "disc.iso";
  std::string out;
  ASSERT_EQ(testing::run({"xorriso", "-joliet", "on", "-outdev", "stdio:" + image, "-map", dir / "all/first", "/first"},
                         &out), 0) << out;
  ASSERT_EQ(testing::run({"xorriso", "-joliet", "on", "-dev", "stdio:" + image, "-map", dir / "all/second", "/second"},
                         &out), 0) << out;

  auto medium = openImageFile(image);
  ReadSession last = readSession(medium);
  EXPECT_TRUE(last.hasJoliet);
  ASSERT_NE(last.tree.find("/first/one.txt"), nullptr);
  ASSERT_NE(last.tree.find("/second/two.txt"), nullptr);
  last.tree.addTree(dir / "all/third", "/third");

  ImageSettings settings;
  settings.volumeLabel = "THIRD";
  settings.append = SessionAppend{nextSessionStart(*medium), medium};
  ImageStream stream(last.tree, settings);
  // After the newest session, over the padding xorriso leaves behind it.
  EXPECT_GE(stream.startLba(), last.volumeBlocks);
  EXPECT_LT(stream.startLba(), medium->blockCount());
  // Only the new files are in the session: the earlier ones are referenced.
  ImageSettings whole = settings;
  whole.append.reset();
  EXPECT_GE(ImageStream(last.tree, whole).requiredBytes(), stream.requiredBytes() + 300000);
  appendToImageFile(stream, image);

  ASSERT_EQ(testing::run({"xorriso", "-indev", "stdio:" + image, "-toc"}, &out), 0) << out;
  EXPECT_NE(out.find("3 sessions"), std::string::npos) << out;

  const std::vector<std::vector<std::string>> extractors = {
      {"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", dir / "x-xorriso"},
      {"7z", "x", "-y", "-o" + (dir / "x-7z"), image},
      {"bsdtar", "-xf", image, "-C", dir / "x-bsdtar"},
  };
  for (const auto& cmd : extractors) {
    const std::string into = cmd[0] == "7z" ? dir / "x-7z" : cmd[0] == "bsdtar" ? dir / "x-bsdtar" : dir / "x-xorriso";
    testing::makeFolders(into);
    ASSERT_EQ(testing::run(cmd, &out), 0) << cmd[0] << ": " << out;
    std::string report;
    EXPECT_TRUE(testing::sameTree(dir / "all", into, &report)) << cmd[0] << ":\n" << report;
  }

  // Our own reader finds the newest session through block 16 as well.
  const ReadSession again = readSession(openImageFile(image));
  EXPECT_EQ(again.volumeLabel, "THIRD");
  EXPECT_EQ(testing::listing(again.tree), testing::listing(dir / "all"));
}

// Without Joliet, the names of the earlier session come from its Rock Ridge
// entries, so the new session keeps them as they were.
TEST(MultiSession, KeepsRockRidgeNamesOfAnEarlierSession) {
  TempDir dir;
  testing::writeFile(dir / "all/Earlier Files/Mixed Case.txt", "earlier\n");
  testing::writeFile(dir / "all/later.txt", "later\n");
  const std::string image = dir / "disc.iso";
  std::string out;
  ASSERT_EQ(testing::run({"xorriso", "-outdev", "stdio:" + image, "-map", dir / "all/Earlier Files", "/Earlier Files"},
                         &out), 0) << out;
  auto medium = openImageFile(image);
  ReadSession last = readSession(medium);
  EXPECT_FALSE(last.hasJoliet);
  last.tree.addFile("/later.txt", dir / "all/later.txt");
  ImageSettings settings;
  settings.append = SessionAppend{nextSessionStart(*medium), medium};
  ImageStream stream(last.tree, settings);
  appendToImageFile(stream, image);
  ASSERT_EQ(testing::run({"7z", "x", "-y", "-o" + (dir / "x"), image}, &out), 0) << out;
  std::string report;
  EXPECT_TRUE(testing::sameTree(dir / "all", dir / "x", &report)) << report;
}

// "ISO session  :   1 ,        32 ,      1978s , ISOIMAGE" -> 32, for each session
// xorriso's table of contents lists, and its next writable address.
struct Toc {
  std::vector<std::uint64_t> sessions;
  std::uint64_t nwa = 0;
};

Toc tableOfContents(const std::string& image) {
  SCOPED_TRACE(image);
  std::string out;
  EXPECT_EQ(testing::run({"xorriso", "-indev", "stdio:" + image, "-toc"}, &out), 0) << out;
  for (const char* bad : {"WARNING", "FAILURE", "SORRY", "broken"}) {
    EXPECT_EQ(out.find(bad), std::string::npos) << out;
  }
  Toc toc;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ISO session", 0) == 0) toc.sessions.push_back(std::stoull(line.substr(line.find(',') + 1)));
    if (line.rfind("Media nwa", 0) == 0) toc.nwa = std::stoull(line.substr(line.find(':') + 1));
  }
  return toc;
}

// The next session goes where xorriso would put it, whoever wrote the sessions
// before and whatever padding they left, and xorriso then finds every session
// at the same address as after an append of its own.
TEST(MultiSession, StartsTheNextSessionWhereXorrisoWould) {
  TempDir dir;
  testing::writeFile(dir / "one/first.txt", "first\n");
  testing::writeFile(dir / "one/big.bin", std::string(700000, 'b'));
  testing::writeFile(dir / "two/second.txt", "second\n");
  testing::writeFile(dir / "new/added.txt", "added\n");
  auto ours = [&](const std::string& image, const std::string& from, const std::string& at, bool append) {
    Compilation c;
    ImageSettings settings;
    std::shared_ptr<BlockReader> medium;
    if (append) {
      medium = openImageFile(image);
      c = std::move(readSession(medium).tree);
      settings.append = SessionAppend{nextSessionStart(*medium), medium};
    }
    c.addTree(from, at);
    ImageStream stream(c, settings);
    if (append) {
      appendToImageFile(stream, image);
    } else {
      writeImageFile(stream, image);
    }
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"xorriso, two sessions",
       [&](const std::string& image) {
         ASSERT_EQ(testing::run({"xorriso", "-outdev", "stdio:" + image, "-map", dir / "one", "/one"}), 0);
         ASSERT_EQ(testing::run({"xorriso", "-dev", "stdio:" + image, "-map", dir / "two", "/two"}), 0);
       }},
      {"genisoimage", [&](const std::string& image) {
         ASSERT_EQ(testing::run({"genisoimage", "-quiet", "-J", "-R", "-graft-points", "-o", image, "/one=" + (dir / "one")}), 0);
       }},
      {"ours", [&](const std::string& image) { ours(image, dir / "one", "/one", false); }},
      {"ours, two sessions",
       [&](const std::string& image) {
         ours(image, dir / "one", "/one", false);
         ours(image, dir / "two", "/two", true);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = dir / "disc.iso", peer = dir / "peer.iso";
    std::filesystem::remove(image);
    c.make(image);
    std::filesystem::copy_file(image, peer, std::filesystem::copy_options::overwrite_existing);
    const Toc before = tableOfContents(image);
    EXPECT_EQ(nextSessionStart(*openImageFile(image)), before.nwa);

    ours(image, dir / "new", "/new", true);
    ASSERT_EQ(testing::run({"xorriso", "-dev", "stdio:" + peer, "-map", dir / "new", "/new"}), 0);
    const Toc after = tableOfContents(image), peerAfter = tableOfContents(peer);
    EXPECT_EQ(after.sessions, peerAfter.sessions);
    EXPECT_GT(after.nwa, before.nwa);

    const std::string into = dir / "x";
    std::filesystem::remove_all(into);
    std::string out;
    ASSERT_EQ(testing::run({"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", into}, &out), 0) << out;
    EXPECT_EQ(testing::readFile(into + "/new/added.txt"), "added\n");
    EXPECT_EQ(testing::readFile(into + "/one/big.bin"), std::string(700000, 'b'));
  }
}

// Lines of a listing by one of xorriso's finders: names, kinds, modes, link
// counts, owners, sizes and link targets. The times are left out, and so is
// the root, which is always the newest session's own: its time is the minute
// of writing, which an append may cross.
// trees is what xorriso reads: "any" (Rock Ridge first) or "norock" (Joliet first).
std::set<std::string> xorrisoListing(const std::string& image, const std::string& trees) {
  std::string out;
  EXPECT_EQ(testing::run({"xorriso", "-read_fs", trees, "-indev", "stdio:" + image, "-find", "/", "-exec", "lsdl"}, &out), 0)
      << out;
  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto path = line.find(" '/");
    if (path == std::string::npos || line.compare(path, std::string::npos, " '/'") == 0) continue;
    // "mode links owner group size month day time-or-year": the first five stay.
    std::istringstream fields(line.substr(0, path));
    std::string kept, field;
    for (int i = 0; i < 5 && fields >> field; ++i) kept += (i ? " " : "") + field;
    lines.insert(kept + line.substr(path));
  }
  return lines;
}

// An appended session shows every earlier file as the earlier session's
// readers saw it: Rock Ridge names of any length, symbolic links, modes, and
// names that differ in letter case only, in the Rock Ridge and Joliet trees.
TEST(MultiSession, KeepsNamesLinksAndModesOfEarlierSessions) {
  TempDir dir;
  const std::string src = dir / "src";
  const std::string longName = std::string(86, 'n') + ".txt";
  testing::writeFile(src + "/" + longName, "long\n");
  testing::writeFile(src + "/readme.txt", "lower\n");
  testing::writeFile(src + "/README.txt", "upper\n");
  testing::writeFile(src + "/run.sh", "#!/bin/sh\n");
  ::chmod((src + "/run.sh").c_str(), 0755);
  testing::makeFolders(src + "/sub/deeper");
  std::filesystem::create_symlink("readme.txt", src + "/link");
  std::filesystem::create_symlink("/etc/hostname", src + "/sub/absolute");
  std::filesystem::create_symlink("../../" + longName, src + "/sub/deeper/up");
  const std::string farTarget = std::string(100, 'x') + "/" + std::string(100, 'y') + "/../z";
  std::filesystem::create_symlink(farTarget, src + "/sub/far");
  testing::writeFile(dir / "new/added.txt", "added\n");

  struct Case {
    const char* name;
    bool peer;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"xorriso", true, [&](const std::string& image) {
         ASSERT_EQ(testing::run({"xorriso", "-joliet", "on", "-outdev", "stdio:" + image, "-map", src, "/early"}), 0);
       }},
      {"genisoimage", true, [&](const std::string& image) {
         ASSERT_EQ(testing::run({"genisoimage", "-quiet", "-J", "-joliet-long", "-R", "-graft-points", "-o", image,
                                 "/early=" + src}), 0);
       }},
      {"ours", false, [&](const std::string& image) {
         // Our own Rock Ridge session, with the links added by hand.
         Compilation c;
         c.addTree(src, "/early");
         c.addSymlink("/early/link", "readme.txt");
         c.addSymlink("/early/sub/absolute", "/etc/hostname");
         c.addSymlink("/early/sub/deeper/up", "../../" + longName);
         c.addSymlink("/early/sub/far", farTarget);
         // Longer than one entry holds: several SL entries over continuation areas.
         c.addSymlink("/ours/farther", std::string(200, 'x') + "/" + std::string(250, 'y') + "/" + farTarget);
         ImageSettings settings;
         settings.rockRidge = true;
         settings.isoLevel = 2;
         ImageStream stream(c, settings);
         writeImageFile(stream, image);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = dir / "disc.iso";
    std::filesystem::remove(image);
    c.make(image);
    const auto rockRidgeBefore = xorrisoListing(image, "any"), jolietBefore = xorrisoListing(image, "norock");

    auto medium = openImageFile(image);
    ReadSession last = readSession(medium);
    EXPECT_TRUE(last.hasRockRidge);
    ASSERT_NE(last.tree.find("/early/" + longName), nullptr);
    ASSERT_NE(last.tree.find("/early/link"), nullptr);
    EXPECT_EQ(last.tree.find("/early/link")->linkTarget, "readme.txt");
    last.tree.addTree(dir / "new", "/new");
    last.tree.addFileFromImage("/early/Readme.TXT", 0, 0, nullptr, {});  // a new name clashing with kept ones
    ImageSettings settings;
    settings.append = SessionAppend{nextSessionStart(*medium), medium};
    ImageStream stream(last.tree, settings);
    appendToImageFile(stream, image);
    tableOfContents(image);

    const auto rockRidgeAfter = xorrisoListing(image, "any"), jolietAfter = xorrisoListing(image, "norock");
    for (const auto& line : rockRidgeBefore) EXPECT_EQ(rockRidgeAfter.count(line), 1u) << line;
    // Joliet names of another writer's files stay the same where they fit Joliet (each writer
    // shortens the long one its own way); links are Rock Ridge's alone.
    std::set<std::string> links;
    for (const auto& line : rockRidgeBefore) {
      if (const auto arrow = line.find("' -> '"); arrow != std::string::npos) {
        links.insert(line.substr(line.find(" '/"), arrow + 1 - line.find(" '/")));
      }
    }
    for (const auto& line : jolietBefore) {
      const std::string path = line.substr(line.find(" '/"));
      if (c.peer && path.rfind(" '/early/", 0) == 0 && path.find("nnnnn") == std::string::npos && !links.count(path)) {
        EXPECT_EQ(jolietAfter.count(line), 1u) << line;
      }
    }

    // Every file, link and mode extracts as it was on the disk.
    const std::string into = dir / "x";
    std::filesystem::remove_all(into);
    std::string out;
    ASSERT_EQ(testing::run({"xorriso", "-osirrox", "on", "-indev", image, "-extract", "/early", into}, &out), 0) << out;
    ASSERT_EQ(testing::run({"diff", "-r", "--no-dereference", "-x", "Readme.TXT", src, into}, &out), 0) << out;
    EXPECT_EQ(std::filesystem::status(into + "/run.sh").permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::owner_exec);
    // A reader of our own sees the same links again.
    const ReadSession again = readSession(openImageFile(image));
    EXPECT_EQ(again.tree.find("/early/sub/far")->linkTarget, farTarget);
    if (const Entry* farther = again.tree.find("/ours/farther")) {
      EXPECT_EQ(farther->linkTarget, std::string(200, 'x') + "/" + std::string(250, 'y') + "/" + farTarget);
    }
    // The new name that clashes in Joliet gives way there; Rock Ridge keeps it as it is.
    EXPECT_NE(again.tree.find("/early/Readme.TXT"), nullptr);
    EXPECT_NE(std::find_if(jolietAfter.begin(), jolietAfter.end(),
                           [](const std::string& l) { return l.find("'/early/Readme_1.TXT'") != std::string::npos; }),
              jolietAfter.end());
  }
}

TEST(MultiSession, RefusesAnAppendWithoutItsMedium) {
  ImageSettings settings;
  settings.append = SessionAppend{64, nullptr};
  EXPECT_THROW(ImageStream(Compilation(), settings), MasteringError);
}

}  // namespace
}  // namespace vantiro::mastering
