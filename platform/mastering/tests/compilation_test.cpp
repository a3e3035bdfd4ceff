// Editing a compilation: every look-up, clash check and removal goes through
// the folder's index, so large flat folders behave like small ones.
#include "vantiro/mastering/compilation.h"
#include "vantiro/mastering/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vantiro::mastering {
namespace {

std::string nameOf(int i) { return "file " + std::to_string(i) + ".dat"; }

TEST(Compilation, FindsEditsAndRefusesClashesInALargeFolder) {
  constexpr int kFiles = 20000;
  Compilation c;
  for (int i = 0; i < kFiles; ++i) c.addFileFromImage("/flat/" + nameOf(i), i, 0, nullptr, {});
  c.addFileFromImage("/flat/readme.txt", 1, 0, nullptr, {});
  c.addFileFromImage("/flat/README.txt", 2, 0, nullptr, {});
  c.addFolder("/flat/sub");
  Entry* flat = c.find("/flat");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->children().size(), kFiles + 3u);
  for (int i = 0; i < kFiles; i += 997) {
    const Entry* e = c.find("/flat/" + nameOf(i));
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->size, std::uint64_t(i));
    EXPECT_EQ(flat->child(nameOf(i)), e);
  }
  // Names are exact: letter case makes two entries, a near miss finds none.
  EXPECT_EQ(c.find("/flat/readme.txt")->size, 1u);
  EXPECT_EQ(c.find("/flat/README.txt")->size, 2u);
  EXPECT_EQ(c.find("/flat/Readme.txt"), nullptr);
  EXPECT_EQ(c.find("/flat/file 1.da"), nullptr);

  struct Refused {
    const char* why;
    std::function<void()> edit;
  };
  const Refused refused[] = {
      {"rename onto a sibling", [&] { c.rename("/flat/" + nameOf(5), nameOf(6)); }},
      {"rename onto a folder", [&] { c.rename("/flat/readme.txt", "sub"); }},
      {"file over a folder", [&] { c.addFileFromImage("/flat/sub", 0, 0, nullptr, {}); }},
      {"folder over a file", [&] { c.addFolder("/flat/" + nameOf(7)); }},
      {"folder below a file", [&] { c.addFolder("/flat/" + nameOf(7) + "/x"); }},
      {"remove a missing entry", [&] { c.remove("/flat/" + nameOf(kFiles)); }},
  };
  for (const auto& r : refused) {
    EXPECT_THROW(r.edit(), MasteringError) << r.why;
    EXPECT_EQ(flat->children().size(), kFiles + 3u) << r.why;
  }

  // Renaming moves the entry in the index; removing takes it out of both.
  c.rename("/flat/" + nameOf(10), "renamed.dat");
  EXPECT_EQ(c.find("/flat/" + nameOf(10)), nullptr);
  EXPECT_EQ(c.find("/flat/renamed.dat")->size, 10u);
  c.rename("/flat/renamed.dat", "renamed.dat");  // to its own name
  c.remove("/flat/" + nameOf(20));
  EXPECT_EQ(c.find("/flat/" + nameOf(20)), nullptr);
  EXPECT_EQ(c.find("/flat/" + nameOf(21))->size, 21u);
  // A file added where one is replaces it; the old name is free again after a rename.
  c.addFileFromImage("/flat/" + nameOf(30), 99, 0, nullptr, {});
  EXPECT_EQ(c.find("/flat/" + nameOf(30))->size, 99u);
  c.addFileFromImage("/flat/" + nameOf(10), 77, 0, nullptr, {});
  EXPECT_EQ(c.find("/flat/" + nameOf(10))->size, 77u);
  EXPECT_EQ(flat->children().size(), kFiles + 3u);
  EXPECT_EQ(c.fileCount(), kFiles + 2u);

  c.clear();
  EXPECT_EQ(c.find("/flat"), nullptr);
  EXPECT_EQ(c.root().child("flat"), nullptr);
  c.addFolder("/flat");
  EXPECT_TRUE(c.find("/flat")->children().empty());
}

}  // namespace
}  // namespace vantiro::mastering
