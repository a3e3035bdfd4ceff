// A small command-line front end of the engine for tests and benchmarks: it
// describes a disc through the public interface and builds it.
//
//   ostrevane_author --out DIR [--auto-next 0|1] [--cancel-at PERCENT]
//                    [--main-menu VIDEO [--button L,T,R,B,ACTION,VALUE[,MASK]]...]
//                    --title MOVIE [--chapters S1,S2,...] [--title-menu VIDEO [--button ...]...] ...
//
// --chapters gives every chapter's start in seconds, the first one included;
// --button belongs to the menu named last. Exit 0 built, 1 cancelled, 2 refused
// or failed (the engine's text on standard error), 3 usage.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ostrevane/ostrevane.h"

namespace {

// Each pass decodes one code point: the lead byte gives the length and the first bits, every
// following byte adds six more, and the result goes out as one or two UTF-16 units. Bytes C3 A9
// give 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::u16string U16(const std::string& utf8) {
  // Test paths are ASCII or UTF-8; a simple decoder keeps the driver self-contained.
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0) {
      cp = c & 0x07u;
      n = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0Fu;
      n = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1Fu;
      n = 2;
    }
    // The test on i + k keeps a sequence cut off at the end of the string from reading past it.
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // Code points from 0x10000 up need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
      // upper bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Meant for console text: each UTF-16 unit outside ASCII turns into one question mark, so a
// surrogate pair prints two.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (const char16_t c : text) {
    out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return out;
}

// Empty text gives no parts and a trailing comma adds none, while two commas in a row give an
// empty part between them.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    parts.push_back(part);
  }
  return parts;
}

// A negative value means no cancel point. It is a global because Progress gets no context argument
// through which main could pass it.
double g_cancelAt = -1.0;
bool g_verbose = false;

int Progress(double overall, double step, const char16_t* message) {
  if (g_verbose) {
    std::fprintf(stdout, "%6.2f %6.2f %s\n", overall, step, Utf8(message).c_str());
  }
  return g_cancelAt >= 0.0 && overall >= g_cancelAt ? 1 : 0;
}

int Fail(int32_t code) {
  char16_t text[2048];
  CTolvaringAPI::GetErrText(code, text, 2048);
  std::cerr << Utf8(text) << "\n";
  return 2;
}

int Usage(const std::string& why) {
  std::cerr << "ostrevane_author: " << why << "\n";
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  CTolvaringAPI engine;
  int32_t lastMenu = 0;
  int32_t lastTitle = 0;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& opt = args[i];
    // Tested ahead of the missing-value check because this option stands alone and may come last.
    if (opt == "--verbose") {
      g_verbose = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      return Usage("missing value after " + opt);
    }
    const std::string value = args[++i];
    int32_t result = 0;
    if (opt == "--out") {
      result = engine.SetOutputDir(U16(value).c_str());
    } else if (opt == "--auto-next") {
      result = engine.SetAutoNextTitle(std::atoi(value.c_str()));
    } else if (opt == "--cancel-at") {
      g_cancelAt = std::atof(value.c_str());
    } else if (opt == "--main-menu") {
      result = lastMenu = engine.AddMainMenu(U16(value).c_str());
    } else if (opt == "--title") {
      result = lastTitle = engine.AddTitle(U16(value).c_str(), 1, nullptr);
    } else if (opt == "--chapters") {
      std::vector<float> starts;
      for (const std::string& s : Split(value)) {
        starts.push_back(std::strtof(s.c_str(), nullptr));
      }
      // Keeps the movie of the title and replaces the single chapter that --title gave it, so
      // --chapters has to follow its --title. The value 0,12.5,60 passes a count of 3.
      result = engine.SetTitle(lastTitle, engine.GetMovieFileName(lastTitle),
                               static_cast<int32_t>(starts.size()), starts.data());
    } else if (opt == "--title-menu") {
      result = lastMenu = engine.AddTitleMenu(lastTitle, U16(value).c_str());
    } else if (opt == "--button") {
      const std::vector<std::string> f = Split(value);
      if (f.size() < 6) {
        return Usage("a button needs L,T,R,B,ACTION,VALUE");
      }
      // The string has to outlive the call below, which gets only its pointer; without a seventh
      // field that pointer is null, not an empty string.
      const std::u16string mask = f.size() > 6 ? U16(f[6]) : u"";
      auto n = [&f](size_t k) { return static_cast<uint32_t>(std::strtoul(f[k].c_str(), nullptr, 10)); };
      result = engine.AddMenuBtn(lastMenu, static_cast<uint16_t>(n(0)), static_cast<uint16_t>(n(1)),
                                 static_cast<uint16_t>(n(2)), static_cast<uint16_t>(n(3)), n(4), n(5),
                                 f.size() > 6 ? mask.c_str() : nullptr);
    } else {
      return Usage("unknown option " + opt);
    }
    // Options that only set a global leave result at 0 and pass; a negative engine result ends the
    // run before later options are read or Build starts.
    if (result < 0) {
      return Fail(result);
    }
  }
  const int32_t built = engine.Build(Progress);
  if (built < 0) {
    return Fail(built);
  }
  return built == 1 ? 1 : 0;
}
