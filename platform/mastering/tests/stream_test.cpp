// The block stream: its size is known first, any chunking reads the same bytes,
// sources that change under it are reported, and settings it cannot write are refused.
#include "test_support.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_reader.h"
#include "vantiro/mastering/image_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// Reads the stream front to back, at most chunk blocks a call, with the last call cut to what is
// left: 100 blocks in chunks of 64 come as 64 and 36. The buffer is sized by requiredBytes(),
// which therefore has to cover blockCount() blocks.
std::string readAll(ImageStream& s, std::uint32_t chunk) {
  std::string out(s.requiredBytes(), '\0');
  for (std::uint64_t b = 0; b < s.blockCount();) {
    // The minimum is taken in 64 bits; it never exceeds chunk, so narrowing it loses nothing.
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk, s.blockCount() - b));
    s.read(b, n, reinterpret_cast<std::byte*>(out.data() + b * kBlockSize));
    b += n;
  }
  return out;
}

TEST(Stream, AnyChunkingGivesTheSameImageAsTheFile) {
  TempDir dir;
  testing::makeAwkwardTree(dir / "src");
  Compilation c;
  c.addTree(dir / "src", "/");
  ImageSettings settings;
  // A fixed time keeps the clock out of the comparison between the two streams built from these
  // settings.
  settings.writeTime = 1234567890;
  ImageStream stream(c, settings);
  writeImageFile(stream, dir / "a.iso");
  const std::string file = testing::readFile(dir / "a.iso");
  EXPECT_EQ(file.size(), stream.requiredBytes());
  EXPECT_EQ(stream.blockSize(), 2048u);
  // The last chunk, about 200 MB, is far more than this tree needs, so the whole image comes in
  // one call. Comparing inside EXPECT_TRUE keeps a failure from printing both images.
  for (std::uint32_t chunk : {1u, 3u, 7u, 64u, 100000u}) EXPECT_TRUE(readAll(stream, chunk) == file) << chunk;
  // The same compilation and time give the same bytes: the layout is deterministic.
  ImageStream again(c, settings);
  EXPECT_TRUE(readAll(again, 16) == file);
  // blockCount() is one past the last block; the range has to be refused before the null buffer is
  // used.
  EXPECT_THROW(stream.read(stream.blockCount(), 1, nullptr), MasteringError);
}

TEST(Stream, FileAndStreamAgreeOnWhicheverHalfOfAPageLargeFilesStart) {
  // The writer copies a large file inside the kernel when its pages line up
  // with the image's and through memory when it starts half a page off (in
  // writes that cross the staging buffer's size); small files in between.
  TempDir dir;
  std::uint32_t seed = 7;
  auto bytes = [&](std::size_t n) {
    std::string s(n, '\0');
    // A linear congruential step that wraps at 32 bits, of which the top byte is kept. The seed
    // starts the same in each run but carries on from file to file, so the data is repeatable
    // while the files differ.
    for (auto& ch : s) ch = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return s;
  };
  // Only the second and fifth sizes exceed 1 MiB. Laid one after another in this order, the second
  // file takes 769 blocks, the third 2 and the fourth 20, so the fifth starts 791 blocks after the
  // second. That distance is odd, which puts the two large files on different halves of a page;
  // changing a size can undo this.
  const std::size_t sizes[] = {20000, (3 << 19) + 123, 3000, 40000, (5 << 18) + 1, 2048, 100000};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    testing::writeFile(dir / ("src/f" + std::to_string(i) + ".bin"), bytes(sizes[i]));
  }
  Compilation c;
  c.addTree(dir / "src", "/");
  ImageSettings settings;
  settings.writeTime = 1234567890;
  ImageStream stream(c, settings);
  writeImageFile(stream, dir / "a.iso");
  EXPECT_TRUE(readAll(stream, 64) == testing::readFile(dir / "a.iso"));

  const ReadSession s = readSession(openImageFile(dir / "a.iso"));
  bool evenStart = false, oddStart = false;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const Entry* f = s.tree.find("/f" + std::to_string(i) + ".bin");
    ASSERT_NE(f, nullptr);
    // With a single extent, its first block is where the whole file starts.
    ASSERT_EQ(f->source.extents.size(), 1u);
    // A 4096-byte page holds two 2048-byte blocks, so an odd block number means the second half.
    // The conditional picks which flag to set.
    if (sizes[i] >= (1 << 20)) (f->source.extents[0].lba % 2 ? oddStart : evenStart) = true;
    std::string data(f->size, '\0');
    readEntryData(*f, 0, data.size(), reinterpret_cast<std::byte*>(data.data()));
    EXPECT_TRUE(data == testing::readFile(dir / ("src/f" + std::to_string(i) + ".bin"))) << i;
  }
  // Without both starts the test would still pass its comparisons but cover only one of the two
  // ways of copying.
  EXPECT_TRUE(evenStart && oddStart) << "the fixture no longer places large files on both halves of a page";
}

TEST(Stream, IsUnaffectedByLaterEditsOfTheCompilation) {
  TempDir dir;
  testing::writeFile(dir / "a.txt", "aaaa");
  Compilation c;
  c.addFile("/a.txt", dir / "a.txt");
  ImageStream stream(c, ImageSettings{});
  const std::string before = readAll(stream, 8);
  // Drops the entries the stream was built from; the disk file stays, so only the stream's hold on
  // its own layout is tested.
  c.clear();
  c.addFile("/other/b.txt", dir / "a.txt");
  EXPECT_TRUE(readAll(stream, 8) == before);
}

TEST(Stream, ReportsASourceThatShrankAndGoesOnWithZeros) {
  // A small file goes through the staged writes, a larger one from file to
  // file in the kernel, or staged when a file before it puts it half a page
  // off: each reports the shrink once and keeps the size.
  struct Case {
    std::size_t before, after;
    bool fileBefore;
  };
  bool largeStarts[2] = {false, false};  // on a page's first or second half
  // 300000 bytes stay below 1 MiB and 3 << 19, which is 1.5 MiB, lies above it.
  for (const Case k : {Case{300000, 70000, false}, Case{3 << 19, 300000, false}, Case{3 << 19, 300000, true}}) {
    SCOPED_TRACE(::testing::Message() << k.before << (k.fileBefore ? " after another file" : ""));
    TempDir dir;
    testing::writeFile(dir / "f.bin", std::string(k.before, 'f'));
    testing::writeFile(dir / "a.bin", "a");
    Compilation c;
    // One byte still takes a whole block, which is enough to move the large file to the other half
    // of a page.
    if (k.fileBefore) c.addFile("/a.bin", dir / "a.bin");
    c.addFile("/f.bin", dir / "f.bin");
    ImageStream stream(c, ImageSettings{});
    // The shrink has to come after the stream is built, which fixes the size, and before the
    // write; any earlier and the stream would simply lay out a smaller file.
    testing::writeFile(dir / "f.bin", std::string(k.after, 'f'));
    // With no handler set the problem ends the write, and the partly written image must not stay
    // behind.
    EXPECT_THROW(writeImageFile(stream, dir / "x.iso"), MasteringError);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.iso"));

    std::vector<FileProblem> problems;
    stream.setFileProblemHandler([&](const FileProblem& p) {
      problems.push_back(p);
      // Returning true lets the write go on. The same stream is used again after the failed write
      // above.
      return true;
    });
    writeImageFile(stream, dir / "x.iso");
    // One report for the file, not one for each missing block: in the first case 230000 bytes are
    // gone, over a hundred blocks.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, dir / "f.bin");
    const ReadSession s = readSession(openImageFile(dir / "x.iso"));
    const Entry* f = s.tree.find("/f.bin");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size, k.before);
    // Leaves out the 300000-byte case, so the flags speak of the large file only.
    if (k.before > (1 << 20)) largeStarts[f->source.extents.at(0).lba % 2] = true;
    std::string data(k.before, '\0');
    readEntryData(*f, 0, data.size(), reinterpret_cast<std::byte*>(data.data()));
    // The bytes still on disk come first and zeros fill the rest up to the old size.
    EXPECT_EQ(data, std::string(k.after, 'f') + std::string(k.before - k.after, '\0'));
  }
  EXPECT_TRUE(largeStarts[0] && largeStarts[1]) << "the large file no longer starts on both halves of a page";
}

TEST(Stream, CancelledWriteLeavesNoFile) {
  TempDir dir;
  testing::writeFile(dir / "f.bin", std::string(5 << 20, 'f'));
  Compilation c;
  c.addFile("/f.bin", dir / "f.bin");
  ImageStream stream(c, ImageSettings{});
  std::uint64_t calls = 0;
  try {
    writeImageFile(stream, dir / "x.iso", [&](std::uint64_t done, std::uint64_t total) {
      EXPECT_LE(done, total);
      // True on the first call and false on the second, so the write is cancelled once under way;
      // the 5 MiB file is there to make it last for a second call.
      return ++calls < 2;
    });
    // Reached only when the write returns normally, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE() << "not cancelled";
  } catch (const MasteringError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Cancelled);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.iso"));
  // A missing target folder is reported, not created.
  EXPECT_THROW(writeImageFile(stream, dir / "no such folder/x.iso"), MasteringError);
}

TEST(Stream, WritesFileDatesOrTheTimeOfWriting) {
  TempDir dir;
  testing::writeFile(dir / "src/old.txt", "old");
  const std::time_t fileTime = 946684800;  // 2000-01-01
  // Sets access and modification time alike, after the file is written, since writing would renew
  // the date.
  const utimbuf times{fileTime, fileTime};
  ::utime((dir / "src/old.txt").c_str(), &times);
  for (bool useFileDates : {true, false}) {
    Compilation c;
    c.addTree(dir / "src", "/");
    ImageSettings settings;
    settings.useFileDates = useFileDates;
    // Far from fileTime, so the date read back shows which of the two was used.
    settings.writeTime = 1600000000;
    ImageStream stream(c, settings);
    writeImageFile(stream, dir / "d.iso");
    const ReadSession s = readSession(openImageFile(dir / "d.iso"));
    EXPECT_EQ(s.tree.find("/old.txt")->modified, useFileDates ? fileTime : settings.writeTime);
  }
}

TEST(Stream, RefusesSettingsItCannotWrite) {
  struct Case {
    int fileSystems;
    int level;
  };
  // Joliet without ISO 9660, no file system at all, and the levels just outside 1 to 3.
  for (const Case c : {Case{kJoliet, 1}, Case{0, 1}, Case{kIso9660, 0}, Case{kIso9660, 4}}) {
    ImageSettings settings;
    settings.fileSystems = c.fileSystems;
    settings.isoLevel = c.level;
    // The constructor itself must refuse, even with nothing to write.
    EXPECT_THROW(ImageStream(Compilation(), settings), MasteringError) << c.fileSystems << " " << c.level;
  }
}

TEST(Stream, TellsWhichFileSystemsHoldLargeFiles) {
  // small is 2^32 - 2048, the largest whole number of blocks whose byte count fits in 32 bits. One
  // byte more is too much for levels 1 and 2, while level 3 and UDF can hold it.
  const std::uint64_t small = 0xFFFFF800ULL, large = small + 1;
  EXPECT_EQ(fileSystemsHolding(kIso9660 | kJoliet, 1, small), kIso9660 | kJoliet);
  EXPECT_EQ(fileSystemsHolding(kIso9660 | kJoliet, 2, large), 0);
  EXPECT_EQ(fileSystemsHolding(kIso9660 | kJoliet, 3, large), kIso9660 | kJoliet);
  // The result keeps just the bits of the file systems that can hold the size, here dropping two
  // of three.
  EXPECT_EQ(fileSystemsHolding(kIso9660 | kJoliet | kUdf, 1, large), kUdf);
}

// ISO-only images at each level, listed by isoinfo as the level's names.
TEST(Stream, IsoNamesFollowTheLevel) {
  TempDir dir;
  testing::writeFile(dir / "src/Read Me.txt", "1");
  testing::writeFile(dir / "src/a long document name.html", "2");
  testing::writeFile(dir / "src/My Folder.d/inner", "3");
  struct Case {
    int level;
    bool version;
    std::vector<std::string> names;
  };
  // The trailing spaces in the second case mark where a name ends, so a version suffix there would
  // break the match. Names without an ending mark are matched as prefixes.
  const Case cases[] = {
      {1, true, {"READ_ME.TXT;1", "A_LONG_D.HTM;1", "MY_FOLDE", "INNER.;1"}},
      {1, false, {"READ_ME.TXT ", "A_LONG_D.HTM ", "INNER. "}},
      {2, true, {"READ_ME.TXT;1", "A_LONG_DOCUMENT_NAME.HTML;1", "MY_FOLDER_D"}},
      {3, true, {"Read Me.txt;1", "a long document name.html;1", "My Folder.d", "inner;1"}},
  };
  for (const auto& c : cases) {
    Compilation comp;
    comp.addTree(dir / "src", "/");
    ImageSettings settings;
    settings.fileSystems = kIso9660;
    settings.isoLevel = c.level;
    settings.isoVersionSuffix = c.version;
    ImageStream stream(comp, settings);
    writeImageFile(stream, dir / "l.iso");
    std::string out;
    ASSERT_EQ(testing::run({"isoinfo", "-l", "-i", dir / "l.iso"}, &out), 0);
    // The listing puts a bracket and two spaces before each name, so the match is tied to the
    // name's start.
    for (const auto& n : c.names) EXPECT_NE(out.find("]  " + n), std::string::npos) << c.level << " " << n << "\n" << out;
    if (!c.version) {
      EXPECT_EQ(out.find(";1"), std::string::npos) << out;
    }
  }
}

}  // namespace
}  // namespace vantiro::mastering
