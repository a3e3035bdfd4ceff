#pragma once
// End-to-end helpers: tiny DVD streams made by ffmpeg, the command-line
// driver that builds a disc from them, and the outside readers' verdicts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace ostrevane_test {

enum class Tv { kNtsc, kPal };

// A DVD-compliant program stream with AC-3 audio, seconds long; width 720,
// 704 or 352 at the standard's full height.
fs::path MakeDvdStream(const fs::path& dir, const std::string& name, Tv tv, double seconds, int width = 720);

// Moves every time stamp of a program stream (the packs' SCR, the PES packets'
// PTS and DTS) forward by ticks of 90 kHz on the 33-bit clock, wrapping where
// a broadcast capture's clock would. The navigation packs' own times are left.
void ShiftTimeStamps(const fs::path& stream, int64_t ticks);

// Runs the driver with these arguments; its exit code and output.
RunResult RunAuthor(const std::vector<std::string>& args);

// Runs an outside program found on PATH (empty result with exit code -1 when missing).
RunResult RunTool(const std::string& name, const std::vector<std::string>& args);

// ffmpeg decodes every VOB of the folder without a message.
std::vector<std::string> DecodeProblems(const fs::path& videoTs);

}  // namespace ostrevane_test
