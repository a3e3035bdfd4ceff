/*
 * Turns the text of a CUE sheet into a list of tracks with byte offsets and lengths inside their
 * data files. readCueFile loads the sheet and hands its text to parseCueSheet, along with a lookup
 * tied to the sheet's folder. A Reader then takes the lines in order, each one changing the state
 * the next is checked against, and the first bad line ends the read with a message. Byte offsets
 * come last, in layOut, because a track's length is known only from the start of the next track or
 * from the size of its file.
 */
#include "vantiro/foxburner/cue_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vantiro::foxburner {

namespace {

constexpr std::uint32_t kFramesPerSecond = 75;

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for a negative char, which bytes above 0x7F are
  // where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Words of a line; a double-quoted word keeps its blanks.
bool splitWords(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '"') {
      // There is no escape for a quotation mark inside a quoted word. The word ends at the next
      // mark, and another may start right behind it without a blank.
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      // An empty pair of quotation marks still adds an empty word, so it counts as an argument.
      words.emplace_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
      // A quotation mark in the middle of an unquoted word is an ordinary character, so a"b stays
      // one word.
      words.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes one or two digits up to max, so "7" and "07" are both 7 while signs, blanks and an empty
// string are refused. The length limit also keeps std::stoi from throwing on a number too big for
// int.
std::optional<int> smallNumber(std::string_view s, int max) {
  if (!allDigits(s) || s.size() > 2) return std::nullopt;
  const int v = std::stoi(std::string(s));
  if (v > max) return std::nullopt;
  return v;
}

// MM:SS:FF with SS < 60 and FF < 75, as a count of sectors.
std::optional<std::uint32_t> position(std::string_view s) {
  const std::size_t a = s.find(':');
  // With no first colon, b takes over npos, so the next line refuses zero, one or more than two
  // colons in one test.
  const std::size_t b = a == std::string_view::npos ? a : s.find(':', a + 1);
  if (b == std::string_view::npos || s.find(':', b + 1) != std::string_view::npos) return std::nullopt;
  const auto mm = smallNumber(s.substr(0, a), 99);
  const auto ss = smallNumber(s.substr(a + 1, b - a - 1), 59);
  const auto ff = smallNumber(s.substr(b + 1), static_cast<int>(kFramesPerSecond) - 1);
  if (!mm || !ss || !ff) return std::nullopt;
  // 00:01:30 gives (0 * 60 + 1) * 75 + 30 = 105. The largest input, 99:59:74, gives 449999, well
  // inside an int.
  return static_cast<std::uint32_t>((*mm * 60 + *ss) * static_cast<int>(kFramesPerSecond) + *ff);
}

// The reverse of position, for messages: 105 becomes 00:01:30. Two digits are a minimum width, so
// a larger minute count just prints wider.
std::string msf(std::uint64_t sectors) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", static_cast<unsigned>(sectors / (60 * kFramesPerSecond)),
                static_cast<unsigned>(sectors / kFramesPerSecond % 60), static_cast<unsigned>(sectors % kFramesPerSecond));
  return buf;
}

struct Mode {
  const char* name;
  CueTrackMode mode;
  std::uint32_t sectorSize;
};
// The modes a TRACK line may name. The names are upper case because track() compares them with
// upper-cased text, and sectorSize is what layOut multiplies by to get bytes.
constexpr Mode kModes[] = {
    {"AUDIO", CueTrackMode::Audio, 2352},
    {"MODE1/2048", CueTrackMode::Mode1_2048, 2048},
    {"MODE1/2352", CueTrackMode::Mode1_2352, 2352},
    {"MODE2/2352", CueTrackMode::Mode2_2352, 2352},
};

// A FILE line that was accepted. The name can differ from the last part of data.path, in case or
// because a link was followed.
struct File {
  std::string name;  // as reduced, for messages
  CueDataFile data;
};

// A track while the sheet is read: positions are sectors from its file's start.
struct PendingTrack {
  CueTrack track;
  // Index into files_. A track takes the newest file, so this never falls along tracks_ and the
  // tracks of one file stay together, which layOut relies on when it compares neighbours.
  std::size_t file = 0;
  // Runs parallel to track.indexes: index() adds to both, and layOut pairs them by subscript.
  std::vector<std::uint32_t> positions;  // of track.indexes
  // Kept apart from the lengths and flags because a gap of 00:00:00 or an empty FLAGS line is
  // valid and must still count as given.
  bool hasPregap = false, hasPostgap = false, hasFlags = false;
};

// Holds the state of one read. read() moves the sheet and tracks out at the end, so a new text
// needs a new Reader.
class Reader {
 public:
  explicit Reader(const CueFileLookup& lookup) : lookup_(lookup) {}

  CueReadResult read(std::string_view text) {
    // Tested here as well as in readCueFile, since parseCueSheet can be called with text from
    // elsewhere.
    if (text.size() > kMaxCueSheetBytes) return refuse("The CUE sheet is larger than " + std::to_string(kMaxCueSheetBytes) + " bytes.");
    // A UTF-8 byte-order mark would otherwise stick to the first keyword and make it unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      // A last line without a newline has end == npos, for which substr takes all that is left.
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNumber;
      line_ = lineNumber;
      if (!readLine(line)) return refuse(error_);
    }
    if (tracks_.empty()) return refuse("The CUE sheet names no tracks.");
    // Index numbers start at 0 or 1 and rise by one, so a last number of at least 1 proves that
    // INDEX 01 was there. This also gives each track a first position, which layOut reads without
    // asking.
    for (const auto& t : tracks_) {
      if (t.track.indexes.empty() || t.track.indexes.back().number < 1) {
        return refuse("Track " + std::to_string(t.track.number) + " of the CUE sheet has no INDEX 01.");
      }
    }
    if (!layOut()) return refuse(error_);
    CueReadResult result;
    result.sheet = std::move(sheet_);
    for (auto& t : tracks_) result.sheet->tracks.push_back(std::move(t.track));
    return result;
  }

 private:
  static CueReadResult refuse(std::string why) {
    CueReadResult r;
    r.error = std::move(why);
    return r;
  }

  // Returns false so that a handler can record the message and stop in one return statement.
  // Errors that belong to a data file rather than a line set error_ directly.
  bool fail(const std::string& why) {
    error_ = "CUE sheet line " + std::to_string(line_) + ": " + why;
    return false;
  }

  // The pointer goes stale when tracks_ grows, so handlers fetch it anew for each line and don't
  // keep it.
  PendingTrack* currentTrack() { return tracks_.empty() ? nullptr : &tracks_.back(); }

  bool readLine(std::string_view line) {
    std::vector<std::string> w;
    // This runs before the keyword is known, so even a REM line is refused if a quoted word in it
    // is left open.
    if (!splitWords(line, w)) return fail("a quotation mark is not closed.");
    // Blank lines do nothing but are counted, so line numbers in messages match the text.
    if (w.empty()) return true;
    const std::string keyword = upper(w[0]);
    const std::size_t args = w.size() - 1;
    if (keyword == "REM" || keyword == "CDTEXTFILE") return true;
    if (keyword == "FILE") return args == 2 ? file(w[1], w[2]) : fail("FILE needs a name and a type.");
    if (keyword == "TRACK") return args == 2 ? track(w[1], w[2]) : fail("TRACK needs a number and a mode.");
    if (keyword == "INDEX") return args == 2 ? index(w[1], w[2]) : fail("INDEX needs a number and a position.");
    if (keyword == "PREGAP" || keyword == "POSTGAP") return args == 1 ? gap(keyword, w[1]) : fail(keyword + " needs a length.");
    if (keyword == "CATALOG") return args == 1 ? catalog(w[1]) : fail("CATALOG needs a number.");
    if (keyword == "ISRC") return args == 1 ? isrc(w[1]) : fail("ISRC needs a code.");
    if (keyword == "TITLE" || keyword == "PERFORMER") return args >= 1 ? cdText(keyword, w) : fail(keyword + " needs a text.");
    if (keyword == "FLAGS") return flags(w);
    return fail("\"" + w[0] + "\" is not a CUE command this burner reads.");
  }

  bool file(const std::string& rawName, const std::string& type) {
    // Only the last part of the name goes to the lookup, so folders written in the sheet play no
    // part in the search.
    const std::string name = cueFileBaseName(rawName);
    if (name.empty()) return fail("the file name \"" + rawName + "\" does not name a file.");
    if (upper(type) != "BINARY") return fail("the file " + name + " is of type " + type + "; only BINARY files can be burned.");
    auto found = lookup_(name);
    if (!found) {
      error_ = "The file " + name + " named by the CUE sheet was not found in the CUE sheet's folder.";
      return false;
    }
    files_.push_back({name, *found});
    return true;
  }

  bool track(const std::string& numberText, const std::string& modeText) {
    if (files_.empty()) return fail("TRACK comes before any FILE.");
    const auto number = smallNumber(numberText, kMaxCueTracks);
    if (!number || *number < 1) return fail("\"" + numberText + "\" is not a track number from 01 to 99.");
    if (static_cast<int>(tracks_.size()) >= kMaxCueTracks) return fail("a disc holds at most 99 tracks.");
    // The first track may carry any number from 1 to 99; after that each must be one higher than
    // the last.
    if (!tracks_.empty() && *number != tracks_.back().track.number + 1) {
      return fail("track " + numberText + " does not follow track " + std::to_string(tracks_.back().track.number) + ".");
    }
    // Caught here to report it at the line of the next TRACK. The last track has no next one and
    // is left to the check in read().
    if (!tracks_.empty() && tracks_.back().track.indexes.empty()) {
      return fail("track " + std::to_string(tracks_.back().track.number) + " has no INDEX.");
    }
    const std::string m = upper(modeText);
    const auto mode = std::find_if(std::begin(kModes), std::end(kModes), [&](const Mode& x) { return m == x.name; });
    if (mode == std::end(kModes)) return fail("the track mode " + modeText + " cannot be burned.");
    PendingTrack t;
    t.track.number = *number;
    t.track.mode = mode->mode;
    t.track.sectorSize = mode->sectorSize;
    t.file = files_.size() - 1;
    tracks_.push_back(std::move(t));
    return true;
  }

  bool index(const std::string& numberText, const std::string& positionText) {
    PendingTrack* t = currentTrack();
    if (!t) return fail("INDEX comes before any TRACK.");
    // A PendingTrack has a single file, so a FILE line between two of its indexes cannot be
    // expressed.
    if (t->file != files_.size() - 1) return fail("the indexes of track " + std::to_string(t->track.number) + " lie in two files.");
    if (t->hasPostgap) return fail("INDEX follows POSTGAP.");
    const auto number = smallNumber(numberText, 99);
    // A track may open with INDEX 00 or 01; later ones must be the last number plus one, so 03
    // after 01 is refused because 2 is expected. An unreadable number compares unequal to 0 and is
    // refused on the next line.
    const int expected = t->track.indexes.empty() ? (number == 0 ? 0 : 1) : t->track.indexes.back().number + 1;
    if (!number || *number != expected) return fail("INDEX " + numberText + " is out of order.");
    const auto pos = position(positionText);
    if (!pos) return fail("\"" + positionText + "\" is not a position MM:SS:FF.");
    // Positions rise through the whole file, across its tracks.
    for (auto it = tracks_.rbegin(); it != tracks_.rend() && it->file == t->file; ++it) {
      // A new track has no positions yet, so the search goes back to the nearest earlier track of
      // the same file that has one. Tracks of another file end the loop, which lets positions
      // start again from zero in each file.
      if (!it->positions.empty()) {
        // Equal positions are refused too. The unsigned subtractions in layOut need this order: a
        // falling position would wrap round, and an equal one could leave a track with no sectors.
        if (*pos <= it->positions.back()) return fail("the position " + positionText + " does not come after the one before it.");
        break;
      }
    }
    t->positions.push_back(*pos);
    // The sector stays 0 until layOut knows the start of the track.
    t->track.indexes.push_back({*number, 0});
    return true;
  }

  // Keeps the length in sectors, so 00:02:00 is 150. layOut does not use it: a gap given this way
  // takes no bytes from the data file.
  bool gap(const std::string& keyword, const std::string& lengthText) {
    PendingTrack* t = currentTrack();
    if (!t) return fail(keyword + " comes before any TRACK.");
    const auto length = position(lengthText);
    if (!length) return fail("\"" + lengthText + "\" is not a length MM:SS:FF.");
    if (keyword == "PREGAP") {
      if (t->hasPregap || !t->track.indexes.empty()) return fail("PREGAP must come once, before the track's indexes.");
      t->hasPregap = true;
      t->track.pregap = *length;
    } else {
      if (t->hasPostgap || t->track.indexes.empty()) return fail("POSTGAP must come once, after the track's indexes.");
      t->hasPostgap = true;
      t->track.postgap = *length;
    }
    return true;
  }

  bool catalog(const std::string& code) {
    // The number stays text, so leading zeros survive.
    if (code.size() != 13 || !allDigits(code)) return fail("the CATALOG number must be 13 digits.");
    sheet_.catalog = code;
    return true;
  }

  bool isrc(const std::string& code) {
    PendingTrack* t = currentTrack();
    if (!t) return fail("ISRC comes before any TRACK.");
    const bool ok = code.size() == 12 && std::all_of(code.begin(), code.end(), [](char c) {
                      return std::isalnum(static_cast<unsigned char>(c)) != 0;
                    });
    if (!ok) return fail("the ISRC must be 12 letters or digits.");
    t->track.isrc = upper(code);
    return true;
  }

  bool cdText(const std::string& keyword, const std::vector<std::string>& w) {
    std::string text = w[1];
    // Unquoted words are joined with one blank each, whatever spacing the line had.
    for (std::size_t i = 2; i < w.size(); ++i) text += " " + w[i];
    PendingTrack* t = currentTrack();
    // Before the first TRACK the text belongs to the disc, afterwards to the newest track. A
    // repeated line replaces the earlier text.
    std::string& target = keyword == "TITLE" ? (t ? t->track.title : sheet_.title) : (t ? t->track.performer : sheet_.performer);
    target = std::move(text);
    return true;
  }

  bool flags(const std::vector<std::string>& w) {
    PendingTrack* t = currentTrack();
    if (!t) return fail("FLAGS comes before any TRACK.");
    if (t->hasFlags || !t->track.indexes.empty()) return fail("FLAGS must come once, before the track's indexes.");
    t->hasFlags = true;
    for (std::size_t i = 1; i < w.size(); ++i) {
      const std::string f = upper(w[i]);
      if (f == "DCP") t->track.copyPermitted = true;
      else if (f == "4CH") t->track.fourChannel = true;
      else if (f == "PRE") t->track.preEmphasis = true;
      else if (f == "SCMS") t->track.serialCopy = true;
      else return fail("\"" + w[i] + "\" is not a track flag.");
    }
    return true;
  }

  // Byte offsets and lengths from the positions and the files' sizes.
  bool layOut() {
    // Must go in track order, because an offset is built from the offset and length of the track
    // before it.
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
      PendingTrack& t = tracks_[i];
      const File& f = files_[t.file];
      t.track.file = f.data.path;
      const std::uint32_t start = t.positions.front();
      const bool firstInFile = i == 0 || tracks_[i - 1].file != t.file;
      if (firstInFile) {
        // Sectors ahead of the file's first track are counted at that track's own size: a start at
        // 00:00:02 with 2352-byte sectors is byte 4704.
        t.track.offset = std::uint64_t(start) * t.track.sectorSize;
      } else {
        const PendingTrack& p = tracks_[i - 1];
        // Position times sector size would be wrong after a track of another sector size. Ten
        // 2048-byte sectors followed by audio at 00:00:10 put the audio at byte 20480, not at
        // 23520.
        t.track.offset = p.track.offset + p.track.sectors * p.track.sectorSize;
      }
      // Index sectors count from the track's first index: with a start of 75, an index at 105
      // becomes 30.
      for (std::size_t k = 0; k < t.positions.size(); ++k) t.track.indexes[k].sector = t.positions[k] - start;
      const bool lastInFile = i + 1 == tracks_.size() || tracks_[i + 1].file != t.file;
      if (!lastInFile) {
        // The next track starts at its first index, so sectors under its INDEX 00 belong to it and
        // not to this one.
        t.track.sectors = tracks_[i + 1].positions.front() - start;
        continue;
      }
      const std::uint64_t size = f.data.size;
      const std::string track = "track " + std::to_string(t.track.number);
      // The last index must have at least one sector behind it. A one-index track at byte 23520
      // with 2352-byte sectors needs 25872 bytes. Earlier tracks of the file end before this
      // point, so they need no check of their own.
      const std::uint64_t lastIndex = t.track.offset + std::uint64_t(t.track.indexes.back().sector + 1) * t.track.sectorSize;
      if (size < lastIndex) {
        error_ = "The file " + f.name + " is " + std::to_string(size) + " bytes, but the CUE sheet needs at least " +
                 std::to_string(lastIndex) + " bytes: " + track + " starts at byte " + std::to_string(t.track.offset) +
                 " (" + msf(start) + ").";
        return false;
      }
      // Cannot wrap below zero, since size was just found to be at least one sector past the
      // offset.
      const std::uint64_t tail = size - t.track.offset;
      if (tail % t.track.sectorSize != 0) {
        error_ = "The file " + f.name + " is " + std::to_string(size) + " bytes, but the CUE sheet needs whole " +
                 std::to_string(t.track.sectorSize) + "-byte sectors after byte " + std::to_string(t.track.offset) +
                 " where " + track + " starts: " + std::to_string(tail % t.track.sectorSize) + " bytes are left over.";
        return false;
      }
      t.track.sectors = tail / t.track.sectorSize;
    }
    return true;
  }

  // A reference, not a copy: the caller's function must live until read() returns.
  const CueFileLookup& lookup_;
  std::size_t line_ = 0;
  std::string error_;
  // Collects only the disc's own fields while reading; its tracks are added at the end of read().
  CueSheet sheet_;
  std::vector<File> files_;
  std::vector<PendingTrack> tracks_;
};

}  // namespace

std::string cueFileBaseName(std::string_view name) {
  // Both separators cut on every platform, so C:\rips\My Data.bin gives My Data.bin and ../x.bin
  // gives x.bin. A name ending in a separator leaves nothing and returns empty, which callers must
  // treat as a refusal.
  const std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) return {};
  return std::string(name);
}

CueReadResult parseCueSheet(std::string_view text, const CueFileLookup& lookup) {
  return Reader(lookup).read(text);
}

std::optional<CueDataFile> findCueDataFile(const std::filesystem::path& folder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The folder is resolved too, or a sheet reached through a linked folder would never match the
  // parent of a resolved file.
  const fs::path home = fs::canonical(folder, ec);
  if (ec) return std::nullopt;
  // A symbolic link counts where it leads: the file it resolves to must lie
  // in the folder itself, and it is named by that resolved path, so the
  // burn reads what was checked even if the link changes meanwhile.
  auto regular = [&home](const fs::path& p) -> std::optional<CueDataFile> {
    // Separate from ec, on which the folder scan below stops, so one entry that fails to resolve
    // does not end the scan.
    std::error_code error;
    const fs::path resolved = fs::canonical(p, error);
    if (error || resolved.parent_path() != home || !fs::is_regular_file(resolved, error)) return std::nullopt;
    const auto size = fs::file_size(resolved, error);
    if (error) return std::nullopt;
    return CueDataFile{resolved, size};
  };
  // An entry of the exact name decides, whatever it is.
  const fs::path exact = folder / name;
  // symlink_status looks at the link itself, so a dangling or looping link of the exact name
  // counts as present. It is then refused rather than passed over for a name that differs in case.
  if (fs::exists(fs::symlink_status(exact, ec))) return regular(exact);
  // Only one entry may match ignoring case; several leave the choice open.
  const std::string wanted = lower(name);
  std::optional<CueDataFile> match;
  int matches = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (lower(it->path().filename().string()) != wanted) continue;
    // Entries that are not regular files of this folder do not count as matches, so they do not
    // make a single good one ambiguous.
    if (auto f = regular(it->path())) {
      match = f;
      ++matches;
    }
  }
  return matches == 1 ? match : std::nullopt;
}

CueReadResult readCueFile(const std::filesystem::path& cueFile) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Made absolute so that parent_path is not empty for a bare file name. If this fails it returns
  // an empty path, on which file_size fails as well, so the one check of ec covers both calls.
  const fs::path cue = fs::absolute(cueFile, ec);
  const auto size = fs::file_size(cue, ec);
  CueReadResult refused;
  if (ec) {
    refused.error = "The CUE sheet " + cueFile.filename().string() + " cannot be read.";
    return refused;
  }
  // Tested before reading, so an oversized file is not loaded into memory.
  if (size > kMaxCueSheetBytes) {
    refused.error = "The CUE sheet " + cueFile.filename().string() + " is larger than " + std::to_string(kMaxCueSheetBytes) + " bytes.";
    return refused;
  }
  std::ifstream in(cue, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open leaves the stream failed but not at its end; without this test it would be
  // parsed as an empty sheet.
  if (!in && !in.eof()) {
    refused.error = "The CUE sheet " + cueFile.filename().string() + " cannot be read.";
    return refused;
  }
  const fs::path folder = cue.parent_path();
  return parseCueSheet(text, [&folder](const std::string& name) { return findCueDataFile(folder, name); });
}

}  // namespace vantiro::foxburner
