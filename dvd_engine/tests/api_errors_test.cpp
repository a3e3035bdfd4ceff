// GetErrText's buffer handling, and what the library exports.

#include <regex>
#include <set>
#include <sstream>

#include "api_fixture.h"

namespace ostrevane_test {
namespace {

// GetErrText is called on the class, without an engine object. Here -2007 and 42 both get "Unknown
// error.", and the call still returns 0, so a code without a text of its own does not count as a
// failure.
TEST(EngineErrText, FormatsCodeAndText) {
  char16_t buffer[100];
  EXPECT_EQ(CTolvaringAPI::GetErrText(-2010, buffer, 100), 0);
  EXPECT_EQ(std::u16string(buffer),
            u"Error code = -2010\nToo many titles, one DVD can have max 99 titles!");
  EXPECT_EQ(CTolvaringAPI::GetErrText(-2007, buffer, 100), 0);
  EXPECT_EQ(std::u16string(buffer), u"Error code = -2007\nUnknown error.");
  EXPECT_EQ(CTolvaringAPI::GetErrText(42, buffer, 100), 0);
  EXPECT_EQ(std::u16string(buffer), u"Error code = 42\nUnknown error.");
}

TEST(EngineErrText, CutsToTheBufferAndZeroFills) {
  char16_t buffer[40];
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  // The length counts the closing zero: 10 units hold nine characters, "Error cod", and the zero.
  EXPECT_EQ(CTolvaringAPI::GetErrText(-2011, buffer, 10), 0);
  EXPECT_EQ(std::u16string(buffer), u"Error cod");
  EXPECT_EQ(buffer[10], u'x');  // nothing written past the given length

  std::fill(std::begin(buffer), std::end(buffer), u'x');
  EXPECT_EQ(CTolvaringAPI::GetErrText(-2011, buffer, 40), 0);
  // "Error code = -2011" and its line break take 19 units and the message 21, 40 together. With
  // the zero the whole text would need 41, so its last character is dropped.
  const std::u16string text = u"Error code = -2011\nInvalid title number!";
  ASSERT_EQ(text.size(), 40u);  // exactly the length: the last unit gives way to the zero
  EXPECT_EQ(std::u16string(buffer), text.substr(0, 39));

  std::fill(std::begin(buffer), std::end(buffer), u'x');
  EXPECT_EQ(CTolvaringAPI::GetErrText(-3, buffer, 40), 0);
  const std::u16string shorter(buffer);
  EXPECT_EQ(shorter, u"Error code = -3\nError : Out of memory!");
  // The text has 38 units, so slots 38 and 39 are looked at here. The buffer was filled with 'x'
  // beforehand, so zeros in both can only come from the call.
  for (size_t k = shorter.size(); k < 40; ++k) {
    EXPECT_EQ(buffer[k], u'\0') << k;
  }

  // Room for the zero alone is still a success. A length of 0 or below, or a null buffer, is
  // refused with -2.
  EXPECT_EQ(CTolvaringAPI::GetErrText(-3, buffer, 1), 0);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(CTolvaringAPI::GetErrText(-3, buffer, 0), -2);
  EXPECT_EQ(CTolvaringAPI::GetErrText(-3, buffer, -5), -2);
  EXPECT_EQ(CTolvaringAPI::GetErrText(-3, nullptr, 10), -2);
}

TEST(EngineErrText, NamesTheFileOfTheLastFailure) {
  const fs::path dir = FreshTestDir();
  CTolvaringAPI engine;
  const fs::path first = dir / "first";
  const fs::path second = dir / u8"zweite Mappe \u00e9\u4e2d";
  // Two failures in a row on different folders. The text below must name the second, so a later
  // failure replaces the name kept from the earlier one. The call that reads it gets no object, so
  // the name is kept outside the engine object.
  ASSERT_EQ(engine.SetOutputDir(U16(first).c_str()), -4002);
  ASSERT_EQ(engine.SetOutputDir(U16(second).c_str()), -4002);
  char16_t buffer[512];
  ASSERT_EQ(CTolvaringAPI::GetErrText(-4002, buffer, 512), 0);
  EXPECT_EQ(std::u16string(buffer), u"Error code = -4002\nDirectory does not exists:\n" + U16(second));
  // A path with a conversion in it is text, never a format.
  const fs::path tricky = dir / "100%s%d%n";
  // The failure is -4003 but the text is asked for -4004. The stored name is not tied to a code:
  // it goes into whichever file message is requested.
  ASSERT_EQ(engine.AddMainMenu(U16(tricky).c_str()), -4003);
  ASSERT_EQ(CTolvaringAPI::GetErrText(-4004, buffer, 512), 0);
  EXPECT_EQ(std::u16string(buffer), u"Error code = -4004\nFailed to open file:\n" + U16(tricky) +
                                        u"\nPlease check if it's in use.");
}

// Callers allocate the engine object themselves: it must stay one pointer wide.
static_assert(sizeof(CTolvaringAPI) == sizeof(void*));

// Only the engine class and the colour structures leave the library.
TEST(EngineExports, OnlyTheInterface) {
  const char* binDir = std::getenv("VANTIRO_BIN_DIR");
  ASSERT_NE(binDir, nullptr);
  const std::string nm = FindProgram("nm");
  ASSERT_FALSE(nm.empty());
  // -D lists the dynamic symbols, -C turns them back into C++ names, and --defined-only leaves out
  // what the library merely imports.
  const RunResult listed =
      RunProgram({nm, "-D", "-C", "--defined-only", std::string(binDir) + "/libostrevane.so"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::string line;
  std::set<std::string> members;
  const std::regex symbol(R"(^[0-9a-f]+ [A-Za-z] (.*)$)");
  // The second group stops at the opening bracket, so parameter lists fall away and overloads
  // share one name.
  const std::regex allowed(R"(^(CTolvaringAPI|DVDB_ColorPalette|ColorScheme|BtnClrSchemes)::([A-Za-z_~=]+).*)");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, symbol)) {
      continue;
    }
    std::smatch name;
    const std::string demangled = m[1];
    EXPECT_TRUE(std::regex_match(demangled, name, allowed)) << demangled;
    // A failed match leaves the result empty, with size 0. A name that is not allowed is therefore
    // reported above and not inserted.
    if (name.size() > 2) {
      members.insert(std::string(name[1]) + "::" + std::string(name[2]));
    }
  }
  const char* expected[] = {
      "CTolvaringAPI::CTolvaringAPI", "CTolvaringAPI::~CTolvaringAPI", "CTolvaringAPI::Init",
      "CTolvaringAPI::SetOutputDir", "CTolvaringAPI::GetOutputDir", "CTolvaringAPI::SetAutoNextTitle",
      "CTolvaringAPI::IsAutoNextTitle", "CTolvaringAPI::AddTitle", "CTolvaringAPI::SetTitle",
      "CTolvaringAPI::DeleteTitle", "CTolvaringAPI::GetTitleCount", "CTolvaringAPI::GetMovieFileName",
      "CTolvaringAPI::GetChapterCount", "CTolvaringAPI::GetChapterStartTime",
      "CTolvaringAPI::SetChapterStartTime", "CTolvaringAPI::AddMainMenu", "CTolvaringAPI::AddTitleMenu",
      "CTolvaringAPI::SetMenuFile", "CTolvaringAPI::GetMenuFileName", "CTolvaringAPI::GetMenuID",
      "CTolvaringAPI::DeleteMenu", "CTolvaringAPI::AddMenuBtn", "CTolvaringAPI::SetMenuBtn",
      "CTolvaringAPI::GetButton", "CTolvaringAPI::GetButtonCount", "CTolvaringAPI::DeleteButton",
      "CTolvaringAPI::SetMenuColors", "CTolvaringAPI::SetMenuPalColor",
      "CTolvaringAPI::SetMenuBtnClrCode", "CTolvaringAPI::GetPalette", "CTolvaringAPI::GetErrText",
      "CTolvaringAPI::Build", "CTolvaringAPI::GetSettingData", "CTolvaringAPI::SetNotifier",
      "DVDB_ColorPalette::operator=", "ColorScheme::operator=", "BtnClrSchemes::operator=",
  };
  // The loop above refuses names outside the four types; this one requires each listed member to
  // be present. A set holds a name once, so a count of 1 means present.
  for (const char* member : expected) {
    EXPECT_EQ(members.count(member), 1u) << member;
  }
}

}  // namespace
}  // namespace ostrevane_test
