// Writes the seed images of the reader's fuzz target into a folder: small
// images of every shape the writer makes.
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vantiro::mastering;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const std::string src = out + "/.source";
  std::filesystem::create_directories(src + "/folder/deeper");
  // Each of these temporary streams closes at the end of its statement, so the files are complete
  // before the compilation takes them in.
  std::ofstream(src + "/a.txt") << "a";
  // 3000 bytes fill one 2048-byte block and 952 bytes of a second.
  std::ofstream(src + "/folder/Long Name With Spaces.text") << std::string(3000, 'b');
  std::ofstream(src + "/folder/deeper/c.bin") << "c";
  std::ofstream(src + "/boot.img") << std::string(4096, 'x');
  Compilation c;
  c.addTree(src + "/folder", "/folder");
  c.addFile("/a.txt", src + "/a.txt");

  struct Seed {
    const char* name;
    int fileSystems, level;
    bool boot;
  };
  for (const Seed s : {Seed{"iso1.iso", kIso9660, 1, false}, Seed{"joliet2.iso", kIso9660 | kJoliet, 2, false},
                       Seed{"joliet3-boot.iso", kIso9660 | kJoliet, 3, true}, Seed{"udf.iso", kUdf, 1, false},
                       Seed{"bridge.iso", kIso9660 | kUdf, 2, false}}) {
    ImageSettings settings;
    settings.fileSystems = s.fileSystems;
    settings.isoLevel = s.level;
    settings.volumeLabel = "SEED";
    // Fixed, so that the time of the run does not become the write time.
    settings.writeTime = 1000000000;
    if (s.boot) settings.boot = BootOptions{BootPlatform::X86, BootEmulation::None, 0, 8, src + "/boot.img"};
    ImageStream stream(c, settings);
    writeImageFile(stream, out + "/" + s.name);
  }
  // A second session on the first image.
  auto medium = openImageFile(out + "/iso1.iso");
  // The files read here keep their extents on the medium; only /second.txt takes its bytes from
  // disk.
  ReadSession last = readSession(medium);
  last.tree.addFile("/second.txt", src + "/a.txt");
  ImageSettings settings;
  settings.append = SessionAppend{nextSessionStart(*medium), medium};
  settings.writeTime = 1000000000;
  // The session is appended to a copy: iso1.iso stays a seed with one session, and the medium open
  // on it does not change while the new session is written.
  std::filesystem::copy_file(out + "/iso1.iso", out + "/two-sessions.iso",
                             std::filesystem::copy_options::overwrite_existing);
  ImageStream stream(last.tree, settings);
  appendToImageFile(stream, out + "/two-sessions.iso");
  // Comes last, as the appended session still takes a.txt from here.
  std::filesystem::remove_all(src);
  return 0;
}
