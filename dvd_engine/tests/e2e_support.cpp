/*
 * Makes small DVD streams with ffmpeg, moves their clocks, runs the disc builder and gathers
 * ffmpeg's complaints about the result. A test creates its source with MakeDvdStream, may pass
 * that file through ShiftTimeStamps, builds with RunAuthor and hands the output folder to
 * DecodeProblems. The steps share nothing but files on disk, so each must finish before the next
 * reads them. Outside programs go through RunTool, which looks them up, while RunAuthor starts the
 * driver from a folder given by the environment.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace ostrevane_test {

RunResult RunTool(const std::string& name, const std::vector<std::string>& args) {
  const std::string program = FindProgram(name);
  if (program.empty()) {
    return {};
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

fs::path MakeDvdStream(const fs::path& dir, const std::string& name, Tv tv, double seconds, int width) {
  const bool pal = tv == Tv::kPal;
  const int height = pal ? 576 : 480;
  const fs::path out = dir / name;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = pal ? "25" : "30000/1001";
  const std::string duration = std::to_string(seconds);
  // The size and bit rates follow -target because they override what that preset chose. A failed
  // run is reported, but the path is still returned.
  const RunResult made = RunTool(
      "ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=" + rate + ":duration=" + duration,
                 "-f", "lavfi", "-i", "sine=frequency=440:duration=" + duration, "-shortest", "-target",
                 pal ? "pal-dvd" : "ntsc-dvd", "-s", size, "-b:v", "800k", "-maxrate", "2000k", "-y", out.string()});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return out;
}

namespace {

constexpr int64_t kClock = int64_t{1} << 33;

// A 33-bit time stamp between marker bits: 3 bits in the byte's bits 3-1, then 15 and 15.
int64_t ReadStamp(const uint8_t* f) {
  // The low bit of bytes 0, 2 and 4 is a marker and is shifted out. For 90000 the last four bytes
  // are 0, 5, 191 and 33: (2 << 15) + (191 << 7) + 16.
  return (int64_t{(f[0] >> 1) & 7} << 30) | (int64_t{f[1]} << 22) | (int64_t{f[2] >> 1} << 15) |
         (int64_t{f[3]} << 7) | (f[4] >> 1);
}

void WriteStamp(uint8_t* f, int64_t value) {
  // The mask 0xF1 keeps the prefix, which tells a PTS from a DTS, and the marker bit.
  f[0] = static_cast<uint8_t>((f[0] & 0xF1) | ((value >> 29) & 0x0E));
  f[1] = static_cast<uint8_t>(value >> 22);
  f[2] = static_cast<uint8_t>(((value >> 14) & 0xFE) | 1);
  f[3] = static_cast<uint8_t>(value >> 7);
  f[4] = static_cast<uint8_t>(((value << 1) & 0xFE) | 1);
}

// The pack header's SCR base: bits 32-30, 29-15 and 14-0 around marker bits.
void ShiftScr(uint8_t* p, int64_t ticks) {
  int64_t scr = (int64_t{(p[0] >> 3) & 7} << 30) | (int64_t{p[0] & 3} << 28) | (int64_t{p[1]} << 20) |
                (int64_t{p[2] >> 3} << 15) | (int64_t{p[2] & 3} << 13) | (int64_t{p[3]} << 5) | (p[4] >> 3);
  // The remainder wraps the clock: kClock - 360000 plus 450000 becomes 90000. Ticks must not be
  // negative, since % would keep the sign.
  scr = (scr + ticks) % kClock;
  // The masks 0xC4, 0x04 and 0x07 preserve the fixed bits, the markers and the start of the SCR
  // extension, which whole ticks leave unchanged.
  p[0] = static_cast<uint8_t>((p[0] & 0xC4) | ((scr >> 27) & 0x38) | ((scr >> 28) & 3));
  p[1] = static_cast<uint8_t>(scr >> 20);
  p[2] = static_cast<uint8_t>((p[2] & 0x04) | ((scr >> 12) & 0xF8) | ((scr >> 13) & 3));
  p[3] = static_cast<uint8_t>(scr >> 5);
  p[4] = static_cast<uint8_t>((p[4] & 0x07) | ((scr << 3) & 0xF8));
}

}  // namespace

void ShiftTimeStamps(const fs::path& stream, int64_t ticks) {
  std::vector<uint8_t> bytes = ReadBytes(stream);
  // The walk relies on one pack per 2048-byte sector. A failed ASSERT returns before the write, so
  // the file then stays as it was.
  ASSERT_EQ(bytes.size() % 2048, 0u);
  for (size_t at = 0; at < bytes.size(); at += 2048) {
    uint8_t* pack = bytes.data() + at;
    ASSERT_EQ(pack[3], 0xBA);
    ShiftScr(pack + 4, ticks);
    // The pack header is 14 bytes plus up to 7 stuffing bytes, counted in its last three bits.
    size_t pes = 14 + (pack[13] & 7);
    while (pes + 9 <= 2048 && pack[pes] == 0 && pack[pes + 1] == 0 && pack[pes + 2] == 1) {
      const uint8_t id = pack[pes + 3];
      const size_t length = (size_t{pack[pes + 4]} << 8) | pack[pes + 5];
      // Private stream 1 (AC-3), MPEG audio and video carry stamps; system headers, padding and
      // navigation packets are stepped over by length.
      const bool timed = id == 0xBD || (id >= 0xC0 && id <= 0xEF);
      if (timed && (pack[pes + 6] & 0xC0) == 0x80) {
        const int flags = pack[pes + 7] >> 6;
        // 2 means a PTS alone, 3 a PTS followed five bytes later by a DTS.
        if (flags >= 2) {
          WriteStamp(pack + pes + 9, (ReadStamp(pack + pes + 9) + ticks) % kClock);
        }
        if (flags == 3) {
          WriteStamp(pack + pes + 14, (ReadStamp(pack + pes + 14) + ticks) % kClock);
        }
      }
      pes += 6 + length;
    }
  }
  WriteBytes(stream, bytes);
}

RunResult RunAuthor(const std::vector<std::string>& args) {
  const char* bin = std::getenv("VANTIRO_BIN_DIR");
  std::vector<std::string> argv{(fs::path(bin ? bin : ".") / "ostrevane_author").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

std::vector<std::string> DecodeProblems(const fs::path& videoTs) {
  std::vector<std::string> problems;
  for (const auto& entry : fs::directory_iterator(videoTs)) {
    // The information files and their backups are no streams to decode.
    if (entry.path().extension() != ".VOB") {
      continue;
    }
    const RunResult decoded =
        RunTool("ffmpeg", {"-v", "error", "-i", entry.path().string(), "-f", "null", "-"});
    // The null muxer's complaint about the audio's last time stamp comes from
    // the test streams themselves (ffmpeg says it of them too), not from decoding.
    std::istringstream lines(decoded.err);
    std::string messages;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("non monotonically increasing dts to muxer") == std::string::npos) {
        messages += line + "\n";
      }
    }
    if (decoded.exitCode != 0 || !messages.empty()) {
      problems.push_back(entry.path().filename().string() + ": " + messages);
    }
  }
  return problems;
}

}  // namespace ostrevane_test
