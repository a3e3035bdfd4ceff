// The subpicture packs in a real decoder: inserted after the first VOBU of a
// menu stream made by ffmpeg, ffprobe must see the DVD subtitle stream 0x20
// and decode one picture from it, and ffmpeg must draw the buttons over the
// menu video.
//
// A menu's unit has no stop command, so players show it until the next one;
// ffmpeg takes the missing stop time for a display time of zero and never
// draws it. For the drawing, the test therefore appends a stop command to a
// copy of the unit (taken back out of the packs) and packs it again.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colors.h"
#include "model.h"
#include "subpicture.h"
#include "test_support.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;
using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 720;
constexpr int kHeight = 480;

// The palette as the decoder takes it: RRGGBB per entry, comma-separated.
std::string DecoderPalette(const MenuPalette& palette) {
  std::string text;
  for (const YCrCb& entry : palette) {
    const uint32_t colorRef = YCrCbToColorRef(entry);
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", colorRef & 0xFF, (colorRef >> 8) & 0xFF,
                  (colorRef >> 16) & 0xFF);
    text += (text.empty() ? "" : ",") + std::string(rgb);
  }
  return text;
}

// The payloads of the subpicture packs joined: the subpicture unit.
Bytes UnitOfPacks(const CSpuBlock& packs) {
  Bytes unit;
  for (size_t i = 0; i < packs.PackCount(); ++i) {
    const uint8_t* p = packs.Data() + i * 2048;
    const size_t headerData = p[22];
    const size_t length = ((size_t{p[18]} << 8) | p[19]) - 4 - headerData;
    unit.insert(unit.end(), p + 24 + headerData, p + 24 + headerData + length);
  }
  return unit;
}

// The unit with a second control sequence that stops the display after
// about 11.7 s (delay 0x400 x 1024 / 90000 s).
Bytes WithStopCommand(Bytes unit) {
  const size_t size = (size_t{unit[0]} << 8) | unit[1];
  const size_t control = (size_t{unit[2]} << 8) | unit[3];
  unit.resize(size);
  const auto stopAt = static_cast<uint8_t>(size >> 8);
  const auto stopAtLow = static_cast<uint8_t>(size);
  unit[control + 2] = stopAt;  // the first sequence now leads to the stop
  unit[control + 3] = stopAtLow;
  unit.insert(unit.end(), {0x04, 0x00, stopAt, stopAtLow, 0x02, 0xFF});
  unit[0] = static_cast<uint8_t>(unit.size() >> 8);
  unit[1] = static_cast<uint8_t>(unit.size());
  return unit;
}

Bytes InsertAfterFirstVobu(const Bytes& stream, size_t sector, const CSpuBlock& packs) {
  const auto insertAt = static_cast<long>(sector * 2048);
  Bytes menu(stream.begin(), stream.begin() + insertAt);
  menu.insert(menu.end(), packs.Data(), packs.Data() + packs.Size());
  menu.insert(menu.end(), stream.begin() + insertAt, stream.end());
  return menu;
}

struct Rgb {
  int r, g, b;
};

TEST(EngineSubpictureDecoder, ButtonsShowInFfmpeg) {
  const std::string ffmpeg = FindProgram("ffmpeg");
  const std::string ffprobe = FindProgram("ffprobe");
  if (ffmpeg.empty() || ffprobe.empty()) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  const fs::path dir = FreshTestDir();
  const fs::path source = dir / "menu.mpg";
  const RunResult made = RunProgram({ffmpeg, "-v", "error", "-f", "lavfi", "-i",
                                     "color=c=black:size=720x480:rate=30000/1001:duration=2", "-f", "lavfi",
                                     "-i", "anullsrc=r=48000:cl=stereo", "-t", "2", "-target", "ntsc-dvd",
                                     "-b:v", "1000k", "-y", source.string()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const Bytes stream = ReadBytes(source);
  ASSERT_EQ(stream.size() % 2048, 0u);
  std::vector<size_t> navPacks;
  for (size_t at = 0; at + 2048 <= stream.size(); at += 2048) {
    if (stream[at + 17] == 0xBB) {
      navPacks.push_back(at / 2048);
    }
  }
  ASSERT_GE(navPacks.size(), 2u);
  ASSERT_EQ(navPacks[0], 0u);

  // A rectangle drawn in the pattern colour (blue by default) and a mask
  // whose left part has every fourth line in emphasis 2 (grey), which shows
  // whether the fields land on the right lines, then pattern, then stripes 8
  // pixels wide: enough runs for a unit of several packs.
  const fs::path maskFile = dir / "mask.bmp";
  WriteBytes(maskFile, MakeBmp24(240, 160, [](int32_t x, int32_t y) -> uint32_t {
               if (x < 60) {
                 return y % 4 == 0 ? 0xFF0000 : 0x000000;
               }
               return x < 120 || (x - 120) / 8 % 2 == 0 ? 0xFFFFFF : 0x000000;
             }));
  CDVDMenuButton buttons[2];
  buttons[0].kind = kButtonRectangle;
  buttons[0].left = 100;
  buttons[0].top = 101;
  buttons[0].right = 299;
  buttons[0].bottom = 199;
  buttons[1].kind = kButtonMask;
  buttons[1].left = 400;
  buttons[1].top = 120;
  buttons[1].right = 640;
  buttons[1].bottom = 280;
  buttons[1].maskFile = U16(maskFile);
  Bytes map;
  SpuRect rect;
  ASSERT_EQ(RenderButtonMask(2, buttons, &map, &rect), 0);
  MenuPalette palette;
  BtnClrSchemes schemes;
  SetDefaultColors(palette, schemes);
  CSpuBlock packs;
  ASSERT_EQ(packs.BuildSpuPacks(map.data(), rect.Width(), rect.Height(), rect, &schemes), 0);
  ASSERT_GE(packs.PackCount(), 2u);

  // The packs go right after the first VOBU, as in a written menu.
  const fs::path vob = dir / "VIDEO_TS.VOB";
  WriteBytes(vob, InsertAfterFirstVobu(stream, navPacks[1], packs));
  const RunResult probed = RunProgram({ffprobe, "-v", "error", "-show_entries", "stream=id,codec_name",
                                       "-of", "csv=p=0", vob.string()});
  ASSERT_EQ(probed.exitCode, 0) << probed.err;
  EXPECT_NE(probed.out.find("dvd_subtitle,0x20"), std::string::npos) << probed.out;
  const RunResult decoded = RunProgram({ffprobe, "-v", "error", "-select_streams", "s", "-show_frames",
                                        "-show_entries", "subtitle=pts,start_display_time,num_rects", "-of",
                                        "csv=p=0", vob.string()});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "60000,0,1\n") << "one picture at 0.06 s (in microseconds), shown at once";

  CSpuBlock stopping;
  const Bytes unit = WithStopCommand(UnitOfPacks(packs));
  ASSERT_EQ(stopping.PacketizeSpu(unit.data(), static_cast<uint32_t>(unit.size())), 0);
  const fs::path drawnVob = dir / "drawn.vob";
  WriteBytes(drawnVob, InsertAfterFirstVobu(stream, navPacks[1], stopping));
  const fs::path frames = dir / "frames.rgb";
  // Frame 50 is past the first VOBU, after which ffmpeg reads the subpicture.
  const RunResult drawn = RunProgram({ffmpeg, "-v", "error", "-palette", DecoderPalette(palette), "-i",
                                      drawnVob.string(), "-filter_complex", "[0:v][0:s:0]overlay,select=eq(n\\,49)[out]",
                                      "-map", "[out]", "-frames:v", "1", "-f", "rawvideo",
                                      "-pix_fmt", "rgb24", "-y", frames.string()});
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  const Bytes rgb = ReadBytes(frames);
  const size_t frameSize = static_cast<size_t>(kWidth) * kHeight * 3;
  ASSERT_EQ(rgb.size(), frameSize);
  const uint8_t* frame = rgb.data();
  const auto pixel = [&](int x, int y) {
    const uint8_t* p = frame + (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
    return Rgb{p[0], p[1], p[2]};
  };
  const auto near = [](Rgb got, Rgb want) {
    return std::abs(got.r - want.r) < 40 && std::abs(got.g - want.g) < 40 && std::abs(got.b - want.b) < 40;
  };
  const struct {
    const char* what;
    int x, y;
    Rgb want;
  } checks[] = {
      {"rectangle", 200, 150, {0, 0, 255}},
      {"rectangle corner", 104, 104, {0, 0, 255}},
      {"left of the rectangle", 99, 150, {0, 0, 0}},
      {"rectangle's first column", 100, 150, {0, 0, 255}},
      {"rectangle's last column", 299, 150, {0, 0, 255}},
      {"right of the rectangle", 300, 150, {0, 0, 0}},
      {"rectangle's last line", 200, 199, {0, 0, 255}},
      {"below the rectangle", 200, 200, {0, 0, 0}},
      {"above the mask", 400, 119, {0, 0, 0}},
      {"mask's first line", 400, 120, {128, 128, 128}},
      {"mask's last grey line", 400, 276, {128, 128, 128}},
      {"line above a grey line", 430, 151, {0, 0, 0}},
      {"line below a grey line", 430, 153, {0, 0, 0}},
      {"below the mask", 400, 280, {0, 0, 0}},
      {"first stripe", 523, 150, {0, 0, 255}},
      {"gap after it", 531, 200, {0, 0, 0}},
      {"second stripe", 539, 250, {0, 0, 255}},
      {"mask's last column", 639, 150, {0, 0, 255}},
      {"right of the mask", 640, 150, {0, 0, 0}},
      {"mask emphasis 2", 430, 152, {128, 128, 128}},
      {"mask pattern", 490, 150, {0, 0, 255}},
      {"outside the buttons", 50, 50, {0, 0, 0}},
      {"transparent background between them", 350, 150, {0, 0, 0}},
      {"below the buttons", 200, 300, {0, 0, 0}},
  };
  for (const auto& c : checks) {
    const Rgb got = pixel(c.x, c.y);
    EXPECT_TRUE(near(got, c.want)) << c.what << " at " << c.x << "," << c.y << ": " << got.r << " " << got.g
                                   << " " << got.b;
  }
}

}  // namespace
}  // namespace ostrevane_test
