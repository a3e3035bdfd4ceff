#include "names.h"

#include <gtest/gtest.h>

#include <set>

namespace vantiro::mastering::names {
namespace {

std::string ucs2(std::string_view utf8) { return utf8ToUcs2be(utf8); }

struct MapCase {
  Style style;
  std::vector<std::pair<std::string, bool>> in;  // name, folder
  std::vector<std::string> out;
};

std::vector<std::string> map(const MapCase& c) {
  std::vector<Sibling> siblings;
  for (const auto& [name, folder] : c.in) siblings.push_back({name, folder});
  return mapSiblings(siblings, c.style);
}

TEST(Names, MapsEachStyleAndNumbersClashes) {
  const MapCase cases[] = {
      {Style::IsoLevel1, {{"readme.txt", false}}, {"README.TXT"}},
      {Style::IsoLevel1, {{"a very long name.text", false}}, {"A_VERY_L.TEX"}},
      {Style::IsoLevel1, {{"no extension", false}, {"my.folder", true}}, {"NO_EXTEN.", "MY_FOLDE"}},
      {Style::IsoLevel1, {{".bashrc", false}, {"archive.tar.gz", false}}, {"_BASHRC.", "ARCHIVE_.GZ"}},
      {Style::IsoLevel1, {{"Report.txt", false}, {"report.txt", false}, {"report.TXT", false}},
       {"REPORT.TXT", "REPORT_1.TXT", "REPORT_2.TXT"}},
      // A folder and a file without extension read alike once the period is dropped.
      {Style::IsoLevel1, {{"docs", true}, {"docs", false}}, {"DOCS", "DOCS_1."}},
      {Style::IsoLevel1, {{"longname1.txt", false}, {"longname12.txt", false}}, {"LONGNAME.TXT", "LONGNA_1.TXT"}},
      {Style::IsoLevel2, {{"a file name of more than thirty-one characters.html", false}},
       {"A_FILE_NAME_OF_MORE_THAN_T.HTML"}},
      {Style::IsoLevel2, {{"Ünï.txt", false}}, {"_N_.TXT"}},
      {Style::IsoLevel3, {{"Mixed Case; name.Text", false}, {"Ünï", true}}, {"Mixed Case_ name.Text", "Ünï"}},
      {Style::Joliet, {{"Ünïcødé ファイル.txt", false}, {"a:b*c?.txt", false}},
       {ucs2("Ünïcødé ファイル.txt"), ucs2("a_b_c_.txt")}},
      {Style::Joliet, {{std::string(70, 'x') + ".txt", false}}, {ucs2(std::string(60, 'x') + ".txt")}},
      {Style::JolietLong, {{std::string(110, 'y'), true}}, {ucs2(std::string(103, 'y'))}},
      {Style::Joliet, {{"README.txt", false}, {"readme.TXT", false}}, {ucs2("README.txt"), ucs2("readme_1.TXT")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map(c), c.out) << c.in.front().first;
  }
}

// Names an earlier session recorded stay as they were; new names give way.
TEST(Names, KeepsEarlierNamesAndNumbersOnlyNewOnes) {
  const std::vector<Sibling> pair{{"README.txt", false, true}, {"readme.txt", false, true}, {"Readme.TXT", false}};
  EXPECT_EQ(mapSiblings(pair, Style::Joliet),
            (std::vector<std::string>{ucs2("README.txt"), ucs2("readme.txt"), ucs2("Readme_1.TXT")}));
  EXPECT_EQ(mapSiblings(pair, Style::IsoLevel3),
            (std::vector<std::string>{"README.txt", "readme.txt", "Readme_1.TXT"}));
  // Upper case only: kept names that become the same identifier are numbered after all.
  EXPECT_EQ(mapSiblings(pair, Style::IsoLevel2),
            (std::vector<std::string>{"README.TXT", "README_1.TXT", "README_2.TXT"}));
  // A new name listed first still gives way to a kept one.
  const std::vector<Sibling> later{{"a.txt", false}, {"A.txt", false, true}};
  EXPECT_EQ(mapSiblings(later, Style::Joliet), (std::vector<std::string>{ucs2("a_1.txt"), ucs2("A.txt")}));
}

// Thousands of names that shorten to the same identifier are all numbered
// apart and stay within the level's limits.
TEST(Names, NumbersManyClashesApart) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("longname " + std::to_string(i) + ".txt");
  std::vector<Sibling> siblings;
  for (const auto& n : names) siblings.push_back({n, false});
  const auto ids = mapSiblings(siblings, Style::IsoLevel1);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  for (const auto& id : ids) {
    const auto dot = id.find('.');
    ASSERT_NE(dot, std::string::npos) << id;
    EXPECT_LE(dot, 8u) << id;
    EXPECT_EQ(id.substr(dot), ".TXT") << id;
  }
  EXPECT_EQ(ids[0], "LONGNAME.TXT");
  EXPECT_EQ(ids[2999], "LON_2999.TXT");
}

TEST(Names, NeverCutsACharacterInHalf) {
  // 63 ASCII units then a character outside the BMP (a surrogate pair): the
  // pair does not fit in 64 units and is dropped whole.
  const std::string name = std::string(63, 'a') + "\xF0\x9F\x98\x80";
  const auto out = mapSiblings({{name, true}}, Style::Joliet);
  EXPECT_EQ(out[0], ucs2(std::string(63, 'a')));
  const std::string level3 = std::string(206, 'b') + "é";
  EXPECT_EQ(mapSiblings({{level3, true}}, Style::IsoLevel3)[0], std::string(206, 'b'));
}

TEST(Names, OrdersIdentifiersByNameThenExtension) {
  // ECMA-119 9.3: names compare padded with blanks, so "A" sorts before "A-B"
  // ('-' > ' ') and before "A.B" decided by name "A" equal, extension.
  EXPECT_TRUE(identifierLess("A.TXT;1", "A_B.TXT;1", 1));
  EXPECT_TRUE(identifierLess("AB.Z;1", "ABC.A;1", 1));
  EXPECT_TRUE(identifierLess("A.B;1", "A.C;1", 1));
  EXPECT_FALSE(identifierLess("B", "A", 1));
  EXPECT_TRUE(identifierLess(ucs2("a.txt"), ucs2("b.txt"), 2));
  EXPECT_TRUE(identifierLess(ucs2("Z"), ucs2("é"), 2));

  // Padding at the end of the shorter part, and a tie of names settled by
  // extensions; in both directions, for ISO bytes and UCS-2 units alike.
  struct Case {
    std::string a, b;
    bool aLess, bLess;
  };
  const Case cases[] = {
      {"A ", "A", false, false},        // blanks at the end compare equal to padding
      {"A", "A!", true, false},         // '!' sorts after the padding blank
      {"A .B", "A.A", false, true},     // names tie, extensions decide
      {"AB", "AB.", false, false},      // an empty extension is all padding
      {"é", "Ā", true, false},          // U+00E9 before U+0100: units compare whole
      {"ÿÿ", "ÿĀ", true, false},
  };
  for (const Case& c : cases) {
    for (const int unit : {1, 2}) {
      const bool wide = unit == 2;
      const std::string a = wide ? ucs2(c.a) : c.a, b = wide ? ucs2(c.b) : c.b;
      EXPECT_EQ(identifierLess(a, b, unit), c.aLess) << c.a << " < " << c.b << " unit " << unit;
      EXPECT_EQ(identifierLess(b, a, unit), c.bLess) << c.b << " < " << c.a << " unit " << unit;
    }
  }
}

TEST(Names, ConvertsUcs2BothWays) {
  for (const std::string s : {"plain", "Ünïcødé ファイル", "emoji \xF0\x9F\x98\x80 end"}) {
    EXPECT_EQ(ucs2beToUtf8(utf8ToUcs2be(s)), s);
  }
  // Malformed UTF-8 becomes U+FFFD, never a crash.
  EXPECT_EQ(ucs2beToUtf8(utf8ToUcs2be("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(isoVolumeId("my disc 2009"), "MY DISC 2009");
  EXPECT_EQ(jolietVolumeId(std::string(20, 'v')).size(), 32u);
}

}  // namespace
}  // namespace vantiro::mastering::names
