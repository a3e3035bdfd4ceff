// The error table: (code, context) -> text, and the formatter behind it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "error_context.h"
#include "error_table.h"
#include "ostrevane/error_codes.h"
#include "text_format.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

// Checks that result codes are unique and that each turns into the right text. The first test
// reads the engine's sources as plain text through FileText, which gives an empty string for a
// file it cannot open. The others set the shared error context, then ask GetErrorMessage for the
// bare text and FormatErrorText for the text with its code line. FormatText, which builds such
// lines, is tested last with its own table.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Two failures sharing a value read as one to the caller, and a code defined
// in more than one place can drift: every result code is defined once, in
// the one header of codes, and no other engine file defines one.
TEST(EngineErrorCodes, EachValueIsDefinedOnceInOneHeader) {
  const std::filesystem::path root = OSTREVANE_SOURCE_DIR;
  // Matches a name with a plain decimal value, also when the definition runs over several lines. A
  // value written as an expression or in hex would not be seen.
  const std::regex definition(R"(constexpr\s+int32_t\s+(k\w+)\s*=\s*(-?\d+)\s*;)");
  const std::string header = FileText(root / "include/ostrevane/error_codes.h");
  std::map<int, std::string> names;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), definition); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1];
    const int value = std::stoi((*it)[2]);
    // rfind with position 0 tests for a prefix without searching the rest of the name.
    if (name.rfind("kInternalRange", 0) == 0) {
      continue;  // the bounds of the range that shares one text
    }
    // emplace keeps the entry that is already there, so on a clash `at` still holds the first name
    // and the message can show both.
    const auto [at, added] = names.emplace(value, name);
    EXPECT_TRUE(added) << value << " is both " << at->second << " and " << name;
  }
  // The header is the one this test reads: codes from each group are there.
  EXPECT_EQ(names[kOk], "kOk");
  EXPECT_EQ(names[kErrPacksOrPrograms], "kErrPacksOrPrograms");
  EXPECT_EQ(names[kErrMaskBitmap], "kErrMaskBitmap");
  EXPECT_EQ(names[kErrReadFailed], "kErrReadFailed");

  // A digit has to follow the single equals sign, so comparisons such as == -1 and assignments
  // from another constant do not match.
  const std::regex elsewhere(R"(\bkErr\w+\s*=\s*-?\d)");
  for (const auto& entry : std::filesystem::directory_iterator(root / "src")) {
    const std::string text = FileText(entry.path());
    EXPECT_FALSE(std::regex_search(text, elsewhere)) << entry.path().filename() << " defines an error code";
  }
}

// Title 0 stands for the main menu where a text has two forms: -2002 speaks of the main menu for 0
// and of the title 3 menu for 3.
struct TextCase {
  int32_t code;
  std::u16string file;
  int title;
  std::u16string text;  // empty: unknown code
};

TEST(EngineErrorTexts, CompletedFromTheContext) {
  const std::u16string f = u"/media/disc/VIDEO_TS";
  // The texts are compared to the last character. Codes -1001 to -1040 share one text, and their
  // neighbours -1000 and -1041 show where that range ends. Gaps such as -2007, -2017 and -4019 are
  // unknown, as are zero and positive values. For -2022 the file name decides: empty means that no
  // folder was set, otherwise the missing folder is named.
  const TextCase cases[] = {
      {-1, f, 0, u"Error : NULL pointer!"},
      {-2, f, 0, u"Error : Invalid parameter(s)!"},
      {-3, f, 0, u"Error : Out of memory!"},
      {-1001, f, 0, u"Internal error, please contact provider for help."},
      {-1023, f, 0, u"Internal error, please contact provider for help."},
      {-1040, f, 0, u"Internal error, please contact provider for help."},
      {-1000, f, 0, u""},
      {-1041, f, 0, u""},
      {-2001, f, 0, u"No title found! There must be at least one title."},
      {-2002, f, 0, u"No button found in main menu!"},
      {-2002, f, 3, u"No button found in title 3 menu!"},
      {-2003, f, 0, u"The video file of main menu does not exist!"},
      {-2003, f, 12, u"The video file of title 12 menu does not exist!"},
      {-2004, f, 7, u"The video file of title 7 movie does not exist!"},
      {-2005, f, 0, u"Invalid palette number!"},
      {-2006, f, 0, u"Invalid chapter start time!"},
      {-2007, f, 0, u""},
      {-2008, f, 0, u"Invalid chapter count!"},
      {-2009, f, 0,
       u"Invalid chapter start tiem, the duration of a chapter should be more than 2 seconds!"},
      {-2010, f, 0, u"Too many titles, one DVD can have max 99 titles!"},
      {-2011, f, 0, u"Invalid title number!"},
      {-2012, f, 0, u"Invalid button position!"},
      {-2013, f, 0, u"Invalid button index number!"},
      {-2014, f, 0, u"Failed to load mask bitmap file!"},
      {-2015, f, 0, u"Mask bitmap must be in 24BPP format!"},
      {-2016, f, 0, u"Mask bitmap is too large!"},
      {-2017, f, 0, u""},
      {-2018, f, 0, u"Invalid menu ID!"},
      {-2019, f, 0, u"The start time of chapter exceeds the duration of movie!"},
      {-2020, f, 0, u"Movie file of title has not been set!"},
      {-2021, f, 0, u"Too many chapters, max 99 chapters can be set in each title!"},
      {-2022, u"", 0, u"The output directory has not been set!"},
      {-2022, f, 0, u"The output directory:\n/media/disc/VIDEO_TS\ndoes not exists"},
      {-2023, f, 4, u"Invalid chapter start time of Title 4! First chapter must start from 0.0 second"},
      {-2024, f, 0, u"Invalid chapter number"},
      {-2025, f, 0, u"Invalid color index number"},
      {-2026, f, 0, u"Invalid pixel index number"},
      {-2027, f, 0, u"Invalid button state number"},
      {-2028, f, 0, u"Invalid contrast value"},
      {-2029, f, 0, u""},
      {-3001, f, 0, u"No valid settings exists!"},
      {-4001, f, 0, u"Can not delete file:\n/media/disc/VIDEO_TS\nPlease check if it's in use."},
      {-4002, f, 0, u"Directory does not exists:\n/media/disc/VIDEO_TS"},
      {-4003, f, 0, u"File does not exist:\n/media/disc/VIDEO_TS"},
      {-4004, f, 0, u"Failed to open file:\n/media/disc/VIDEO_TS\nPlease check if it's in use."},
      {-4005, f, 0,
       u"Failed to open file for writing:\n/media/disc/VIDEO_TS\nPlease check if it's in use."},
      {-4006, f, 0, u"Failed to read file:\n/media/disc/VIDEO_TS\nPlease check if it's in use."},
      {-4007, f, 0, u"Failed to write file:\n/media/disc/VIDEO_TS\nPlease check the disk free space."},
      {-4008, f, 0, u"Failed to seek file:\n/media/disc/VIDEO_TS"},
      {-4009, f, 0, u"Invalid file name"},
      {-4010, f, 0, u"Invalid MPEG file format:\n/media/disc/VIDEO_TS"},
      {-4011, f, 0, u"Invalid MPEG file format:\n/media/disc/VIDEO_TS"},
      {-4012, f, 0, u"Invalid MPEG file format:\n/media/disc/VIDEO_TS"},
      {-4013, f, 0,
       u"Error : Menu mpeg file must be less than 1 GBytes.\n File Name:\n/media/disc/VIDEO_TS"},
      {-4014, f, 0, u"MPEG file size is too large.\n File Name:\n/media/disc/VIDEO_TS"},
      {-4015, f, 0,
       u"Invalid picture resolution, it must be one of below:\nNTSC : 720x480, 704x480, 352x480, "
       u"352x240\nPAL : 720x576, 704x576, 352x576, 352x288\nFile Name:\n/media/disc/VIDEO_TS"},
      {-4016, f, 0, u"Invalid aspect ratio, it must be 4:3 or 16:9.\n File Name:\n/media/disc/VIDEO_TS"},
      {-4017, f, 0,
       u"FPS of mpeg file does not match the TV System.\nFor NTSC, FPS must be 29.97. For PAL, FPS "
       u"must be 25.\n File Name:\n/media/disc/VIDEO_TS"},
      {-4018, f, 0,
       u"Invalid FPS value found in mpeg file, it must be 29.97(NTSC) or 25(PAL).\n File "
       u"Name:\n/media/disc/VIDEO_TS"},
      {-4019, f, 0, u""},
      {-5001, f, 0, u"Can not fins the XML file!"},
      {-5002, f, 0,
       u"Can not create the Microsoft XML parser object, please check if it has been installed "
       u"correctly!"},
      {-5003, f, 0, u"Invalid XML file format!"},
      {-5004, f, 0, u"Invalid palette color value text format!"},
      {-5005, f, 0, u"Invalid palette color value, should be 0 to 255!"},
      {-5006, f, 0, u"Invalid button color code text format!"},
      {-5007, f, 0, u"Invalid button color code value, should be 1 to 16!"},
      {-5008, f, 0, u"Error: try to set menu items to an invalid/not-existed menu!"},
      {-5009, f, 0, u"Invalid video file name!"},
      {-5010, f, 0, u"Can not find the <DVDSettings> Node in XML file!"},
      {0, f, 0, u""},
      {1, f, 0, u""},
      {42, f, 0, u""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.code);
    SetErrorFile(c.file);
    SetErrorTitle(c.title);
    // The starting text shows that an unknown code returns -1 and leaves the caller's string as it
    // was.
    std::u16string text = u"untouched";
    EXPECT_EQ(GetErrorMessage(c.code, text), c.text.empty() ? -1 : 0);
    EXPECT_EQ(text, c.text.empty() ? u"untouched" : c.text);
    std::u16string formatted;
    // Unlike GetErrorMessage, this call succeeds for unknown codes too and fills in a general
    // sentence. For -2011 the whole text is "Error code = -2011", a line break and "Invalid title
    // number!".
    EXPECT_EQ(FormatErrorText(c.code, formatted), 0);
    const std::u16string first = FormatText(u"Error code = %d\n", {int64_t{c.code}});
    EXPECT_EQ(formatted, first + (c.text.empty() ? u"Unknown error." : c.text));
  }
}

// A path may hold percent signs. It has to go in as an argument and not as part of a format:
// otherwise %d would ask for a value and %% would shrink to one sign.
TEST(EngineErrorTexts, FileNamesAreNeverFormats) {
  SetErrorFile(u"/tmp/%d%s%08X%%/x");
  SetErrorTitle(5);
  std::u16string text;
  ASSERT_EQ(GetErrorMessage(-4003, text), 0);
  EXPECT_EQ(text, u"File does not exist:\n/tmp/%d%s%08X%%/x");
}

// Beyond the usual forms, the table fixes the odd ones. A conversion without an argument prints
// nothing, while an unsupported one such as %q or %-d, or a percent sign at the end, is copied as
// it stands. %X shows the low 32 bits, so -1 gives FFFFFFFF and not sixteen digits. The sign
// counts towards the width, so %03d turns -7 into -07.
TEST(EngineTextFormat, Conversions) {
  const struct {
    std::u16string_view format;
    std::initializer_list<FormatArg> args;
    std::u16string_view expected;
  } cases[] = {
      {u"plain", {}, u"plain"},
      {u"%s and %d", {std::u16string_view(u"text"), int64_t{-42}}, u"text and -42"},
      {u"%sVTS_%02d_%d.VOB", {std::u16string_view(u"/out/"), int64_t{3}, int64_t{1}}, u"/out/VTS_03_1.VOB"},
      {u"VTS_%02d_0", {int64_t{42}}, u"VTS_42_0"},
      {u"[%08X] at [%d,%d]", {int64_t{0x80FF80}, int64_t{3}, int64_t{7}}, u"[0080FF80] at [3,7]"},
      {u"%X", {int64_t{-1}}, u"FFFFFFFF"},
      {u"100%% %d", {int64_t{5}}, u"100% 5"},
      {u"%d missing", {}, u" missing"},
      {u"odd %q and 50%", {}, u"odd %q and 50%"},
      {u"%5d|%-d", {int64_t{42}, int64_t{1}}, u"   42|%-d"},
      {u"%03d", {int64_t{-7}}, u"-07"},
  };
  for (const auto& c : cases) {
    // The expected text is narrowed one character at a time for the failure message, which works
    // because the table holds only ASCII.
    EXPECT_EQ(FormatText(c.format, c.args), c.expected) << std::string(c.expected.begin(), c.expected.end());
  }
}

}  // namespace
}  // namespace ostrevane_test
