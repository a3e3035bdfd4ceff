// A menu's subpicture for the VOB writer: its packs and button commands, the
// codes of its failures, and a menu VOB written with it that ffmpeg decodes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "colors.h"
#include "field_encoders.h"
#include "menu_subpicture.h"
#include "model.h"
#include "nav_commands.h"
#include "subpicture.h"
#include "test_support.h"
#include "vob_source.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;
using Bytes = std::vector<uint8_t>;

// Builds menu buttons by hand and passes them with a set of colour schemes to MakeMenuSubpicture,
// which fills a MenuSubpicture with subpicture packs and a pointer to the button command encoder.
// The packs are compared with those built by calling RenderButtonMask and CSpuBlock directly, and
// bad input is matched to its return code. The last test runs the whole chain: ffmpeg makes a menu
// clip, CVobSource analyses it and then writes it with the subpicture, and the resulting VOB is
// probed, decoded and read back.
CDVDMenuButton Button(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, int32_t action,
                      uint32_t value) {
  CDVDMenuButton button;
  button.left = left;
  button.top = top;
  button.right = right;
  button.bottom = bottom;
  button.action = action;
  button.actionValue = value;
  return button;
}

// The mask is named here but not opened, so a missing file shows up later, in MakeMenuSubpicture.
// The casts are needed because the sum of two uint16_t values is an int.
CDVDMenuButton MaskButton(const fs::path& file, uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
  CDVDMenuButton button = Button(left, top, static_cast<uint16_t>(left + width),
                                 static_cast<uint16_t>(top + height), kActionMainMenu, 0);
  button.kind = kButtonMask;
  button.maskFile = U16(file);
  return button;
}

// SetDefaultColors fills a palette and the schemes together; the palette is dropped because these
// tests pass on the schemes alone.
BtnClrSchemes DefaultSchemes() {
  MenuPalette palette;
  BtnClrSchemes schemes;
  SetDefaultColors(palette, schemes);
  return schemes;
}

TEST(EngineMenuSubpicture, PacksOfTheButtonsAndTheirCommands) {
  const CDVDMenuButton buttons[] = {Button(100, 51, 199, 100, kActionTitleMenu, 2),
                                    Button(300, 60, 379, 90, kActionPlayChapter, 3)};
  const BtnClrSchemes schemes = DefaultSchemes();
  MenuSubpicture subpicture;
  ASSERT_EQ(MakeMenuSubpicture(2, buttons, &schemes, &subpicture), 0);

  Bytes map;
  SpuRect rect;
  // The expected packs come from the two steps done by hand. Rendering must run first, since the
  // map and the rectangle it yields are the input of BuildSpuPacks.
  ASSERT_EQ(RenderButtonMask(2, buttons, &map, &rect), 0);
  CSpuBlock block;
  ASSERT_EQ(block.BuildSpuPacks(map.data(), rect.Width(), rect.Height(), rect, &schemes), 0);
  EXPECT_EQ(subpicture.packs, Bytes(block.Data(), block.Data() + block.Size()));
  // Comparing the function pointer is enough here; the bytes that EncodeButtonCommand produces are
  // checked in the navigation command tests.
  ASSERT_EQ(subpicture.encodeButtonCommand, &EncodeButtonCommand);
}

TEST(EngineMenuSubpicture, FailuresBecomeTheWritersCodes) {
  const fs::path dir = FreshTestDir();
  const BtnClrSchemes schemes = DefaultSchemes();
  MenuSubpicture subpicture;
  // Old content is put in first, so that the empty packs after the failure prove that they were
  // cleared and not just never filled.
  subpicture.packs.assign(2048, 1);

  // A mask bitmap gone since the button was set.
  const CDVDMenuButton missing[] = {MaskButton(dir / "gone.bmp", 100, 50, 20, 10)};
  EXPECT_EQ(MakeMenuSubpicture(1, missing, &schemes, &subpicture), -1005);
  EXPECT_TRUE(subpicture.packs.empty());

  // A wide mask near the right edge makes a box far wider than 719 pixels.
  const fs::path wide = dir / "wide.bmp";
  WriteBytes(wide, MakeBmp24(599, 10, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; }));
  // One box encloses all the buttons: it starts at 40 and reaches about 678 + 599 = 1277, although
  // neither button is too wide by itself.
  const CDVDMenuButton tooWide[] = {Button(40, 40, 60, 60, kActionNone, 0), MaskButton(wide, 678, 40, 599, 10)};
  EXPECT_EQ(MakeMenuSubpicture(2, tooWide, &schemes, &subpicture), -1006);
  EXPECT_TRUE(subpicture.packs.empty());

  // A box exactly 720 pixels wide is one too many.
  const CDVDMenuButton edge[] = {Button(0, 40, 10, 60, kActionNone, 0), Button(700, 40, 719, 60, kActionNone, 0)};
  // Button edges are inclusive, so 0 to 719 covers 720 columns and is refused.
  EXPECT_EQ(MakeMenuSubpicture(2, edge, &schemes, &subpicture), -1006);
  // Moving the right edge to 718 gives 719 columns, the widest box accepted.
  const CDVDMenuButton fits[] = {Button(0, 40, 10, 60, kActionNone, 0), Button(700, 40, 718, 60, kActionNone, 0)};
  EXPECT_EQ(MakeMenuSubpicture(2, fits, &schemes, &subpicture), 0);

  // An empty button list shares the code of an unreadable mask, and absent schemes share that of a
  // box too wide. An absent result object has a code of its own.
  EXPECT_EQ(MakeMenuSubpicture(0, fits, &schemes, &subpicture), -1005);
  EXPECT_EQ(MakeMenuSubpicture(2, fits, nullptr, &subpicture), -1006);
  EXPECT_EQ(MakeMenuSubpicture(2, fits, &schemes, nullptr), -1);
}

// A menu analysed and written with its subpicture: ffmpeg finds the subtitle
// stream 0x20 in VIDEO_TS.VOB and decodes the buttons' picture from it, and
// the first navigation pack carries the buttons' commands.
TEST(EngineMenuSubpicture, WrittenMenuDecodesInFfmpeg) {
  const std::string ffmpeg = FindProgram("ffmpeg");
  const std::string ffprobe = FindProgram("ffprobe");
  if (ffmpeg.empty() || ffprobe.empty()) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const fs::path dir = FreshTestDir();
  const fs::path menuFile = dir / "menu.mpg";
  const RunResult made = RunProgram({ffmpeg, "-v", "error", "-f", "lavfi", "-i",
                                     "color=c=navy:size=720x576:rate=25:duration=1", "-f", "lavfi", "-i",
                                     "anullsrc=r=48000:cl=stereo", "-t", "1", "-target", "pal-dvd", "-y",
                                     menuFile.string()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const fs::path out = dir / "VIDEO_TS";
  fs::create_directories(out);

  CVobSource source;
  source.fileName = U16(menuFile);
  ASSERT_EQ(source.Analyze(1, nullptr, VobKind::kMainMenu, 0), 0);
  const CDVDMenuButton buttons[] = {Button(100, 100, 299, 199, kActionTitleMenu, 2),
                                    Button(400, 100, 599, 199, kActionPlayChapter, 3)};
  const BtnClrSchemes schemes = DefaultSchemes();
  MenuSubpicture subpicture;
  ASSERT_EQ(MakeMenuSubpicture(2, buttons, &schemes, &subpicture), 0);
  // The source must have been analysed before this call. The buttons are passed again beside the
  // subpicture because the navigation packs need their positions and actions, not just the
  // picture.
  ASSERT_EQ(source.WriteVob(U16(out), VobKind::kMainMenu, 0, 2, buttons, &schemes, &subpicture), 0);

  const fs::path vob = out / "VIDEO_TS.VOB";
  const RunResult probed = RunProgram({ffprobe, "-v", "error", "-show_entries", "stream=id,codec_name",
                                       "-of", "csv=p=0", vob.string()});
  ASSERT_EQ(probed.exitCode, 0) << probed.err;
  EXPECT_NE(probed.out.find("dvd_subtitle,0x20"), std::string::npos) << probed.out;
  const RunResult decoded = RunProgram({ffprobe, "-v", "error", "-select_streams", "s", "-show_frames",
                                        "-show_entries", "subtitle=pts,start_display_time,num_rects", "-of",
                                        "csv=p=0", vob.string()});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  // A single line means that one subtitle was decoded: it is stamped 60000 microseconds (0.06 s),
  // is shown without further delay and has one rectangle holding both buttons.
  EXPECT_EQ(decoded.out, "60000,0,1\n");
  const RunResult played = RunProgram({ffmpeg, "-v", "error", "-i", vob.string(), "-f", "null", "-"});
  EXPECT_EQ(played.exitCode, 0);
  // ffmpeg can report decoding errors and still exit with 0, so its error output has to be empty
  // as well.
  EXPECT_EQ(played.err, "") << "ffmpeg reads the whole menu without an error";

  const Bytes written = ReadBytes(vob);
  ASSERT_GE(written.size(), 2048u);
  for (int k = 0; k < 2; ++k) {
    uint8_t command[8];
    ASSERT_EQ(EncodeButtonCommand(command, buttons[k].action, buttons[k].actionValue), 0);
    // A button entry takes 18 bytes and ends with its 8-byte command. For the second button the
    // command starts at 187 + 18 + 10 = 215, inside the first 2048-byte sector.
    EXPECT_EQ(std::memcmp(written.data() + 187 + 18 * k + 10, command, 8), 0) << "button " << k + 1;
  }
}

}  // namespace
}  // namespace ostrevane_test
