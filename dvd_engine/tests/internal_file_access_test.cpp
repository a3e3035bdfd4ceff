// The POSIX file-access layer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "file_access.h"
#include "test_support.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

// One object writes and a second one reads back, so the content has to come from the file itself.
// The name holds accented letters and a space, to run the UTF-16 path through its conversion.
TEST(EngineFileAccess, CreateWriteReadSeek) {
  const fs::path dir = FreshTestDir();
  const std::u16string path = JoinPath(U16(dir), u"d\u00e9j\u00e0 vu.bin");
  CFile out;
  ASSERT_TRUE(out.Create(path));
  std::vector<uint8_t> data(5000);
  for (size_t k = 0; k < data.size(); ++k) {
    data[k] = static_cast<uint8_t>(k * 7);
  }
  ASSERT_TRUE(out.Write(data.data(), data.size()));
  EXPECT_EQ(out.Length(), 5000);
  out.Close();
  EXPECT_FALSE(out.IsOpen());
  // The name on disk has to be the UTF-8 form of the UTF-16 path.
  EXPECT_TRUE(fs::exists(dir / u8"d\u00e9j\u00e0 vu.bin"));

  CFile in;
  ASSERT_TRUE(in.OpenRead(path));
  EXPECT_EQ(in.Length(), 5000);
  // Seek answers with the new position. From 4096, the 5000-byte file has 904 bytes left, so the
  // next read is short, and the one after it returns 0 for end of file.
  EXPECT_EQ(in.Seek(4096), 4096);
  uint8_t buffer[2048];
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 904);  // short at the end
  EXPECT_EQ(std::memcmp(buffer, data.data() + 4096, 904), 0);
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0);
  // A negative position is refused with -1.
  EXPECT_EQ(in.Seek(-1), -1);

  // Create truncates an existing file.
  ASSERT_TRUE(out.Create(path));
  // The object is used again after Close, and the file is emptied while the reader still has it
  // open.
  EXPECT_EQ(out.Length(), 0);
  EXPECT_FALSE(in.Write(buffer, 1));  // opened for reading only
}

TEST(EngineFileAccess, LengthsAndSeeksBeyond4GiB) {
  const fs::path dir = FreshTestDir();
  const fs::path file = dir / "sparse.bin";
  // 5368711168 bytes. The 64-bit operand matters, since 5 << 30 does not fit in an int.
  const int64_t size = (int64_t{5} << 30) + 2048;
  {
    CFile out;
    ASSERT_TRUE(out.Create(U16(file)));
  }
  // Extending by truncate leaves a hole, so on file systems with sparse files the test needs next
  // to no disk space.
  ASSERT_EQ(::truncate(file.c_str(), size), 0);
  CFile in;
  ASSERT_TRUE(in.OpenRead(U16(file)));
  EXPECT_EQ(in.Length(), size);
  // An offset held in 32 bits would wrap here and land near the start of the file. The last sector
  // is then all that is left, and the 4096-byte read returns 2048.
  EXPECT_EQ(in.Seek(size - 2048), size - 2048);
  uint8_t buffer[4096];
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 2048);
}

TEST(EngineFileAccess, FailuresAreAnswered) {
  const fs::path dir = FreshTestDir();
  CFile file;
  EXPECT_FALSE(file.OpenRead(U16(dir / "absent")));
  // Create does not make missing parent folders, and after both failures the object still counts
  // as closed.
  EXPECT_FALSE(file.Create(U16(dir / "no" / "such" / "folder")));
  EXPECT_FALSE(file.IsOpen());
}

// The copy appends at the output's position, with source and output pages in
// line or not, and a source that ends early is a read failure.
TEST(EngineFileAccess, CopyFileBytesAppendsTheRange) {
  const fs::path dir = FreshTestDir();
  std::vector<uint8_t> data(300000);
  for (size_t k = 0; k < data.size(); ++k) {
    // k * 13 alone repeats every 256 bytes. The k / 251 term shifts each repeat, so a copy from an
    // offset wrong by whole pages shows up.
    data[k] = static_cast<uint8_t>(k * 13 + k / 251);
  }
  WriteBytes(dir / "source.bin", data);
  CFile source;
  ASSERT_TRUE(source.OpenRead(U16(dir / "source.bin")));
  struct Case {
    size_t head;  // bytes already in the output
    size_t from;
    size_t count;
  };
  // In the first two cases source and output are equally far into a 4096-byte page: 0 and 0, then
  // 2048 and 2048. The next two are out of line, one with an odd count. The fifth ends exactly at
  // the end of the source, and the last copies nothing and still succeeds.
  for (const Case c : {Case{0, 0, 300000}, Case{2048, 4096 + 2048, 200000}, Case{2048, 4096, 150000},
                       Case{6144, 100, 70001}, Case{0, 299000, 1000}, Case{0, 5000, 0}}) {
    SCOPED_TRACE(testing::Message() << c.head << " " << c.from << " " << c.count);
    CFile out;
    ASSERT_TRUE(out.Create(U16(dir / "copy.bin")));
    const std::vector<uint8_t> head(c.head, 0xEE);
    ASSERT_TRUE(out.Write(head.data(), head.size()));
    // One open source serves all the cases, so each copy has to honour the offset it is given and
    // not the place where the last one stopped.
    ASSERT_EQ(CopyFileBytes(source, static_cast<int64_t>(c.from), out, c.count), CopyResult::kOk);
    // Written straight after the copy to prove that the output position was left just behind the
    // copied range.
    ASSERT_TRUE(out.Write("end", 3));
    out.Close();
    std::vector<uint8_t> expected = head;
    expected.insert(expected.end(), data.begin() + static_cast<ptrdiff_t>(c.from),
                    data.begin() + static_cast<ptrdiff_t>(c.from + c.count));
    expected.insert(expected.end(), {'e', 'n', 'd'});
    EXPECT_EQ(ReadBytes(dir / "copy.bin"), expected);
  }
  // The offset is 290816, which leaves 9184 of the 20000 bytes asked for. With a head of 0 the
  // pages are in line, with 2048 they are not, so both alignments have to report the early end.
  for (const size_t head : {size_t{0}, size_t{2048}}) {
    CFile out;
    ASSERT_TRUE(out.Create(U16(dir / "short.bin")));
    const std::vector<uint8_t> bytes(head, 0);
    ASSERT_TRUE(out.Write(bytes.data(), bytes.size()));
    EXPECT_EQ(CopyFileBytes(source, 71 * 4096, out, 20000), CopyResult::kReadFailed) << head;
  }
}

TEST(EngineFileAccess, ExistsListAndDelete) {
  const fs::path dir = FreshTestDir();
  WriteBytes(dir / "a.vob", {1});
  WriteBytes(dir / "B.IFO", {2});
  fs::create_directory(dir / "sub");
  WriteBytes(dir / "sub" / "inner", {3});

  EXPECT_TRUE(FileExists(U16(dir / "a.vob")));
  // A folder counts as existing too; IsDirectory tells the two apart.
  EXPECT_TRUE(FileExists(U16(dir / "sub")));
  EXPECT_FALSE(FileExists(U16(dir / "absent")));
  EXPECT_FALSE(FileExists(u""));
  EXPECT_TRUE(IsDirectory(U16(dir / "sub")));
  EXPECT_FALSE(IsDirectory(U16(dir / "a.vob")));

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(U16(dir), entries));
  // Folder listings come in no fixed order. By code unit, the capital B sorts before the small a.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  // Three entries mean that neither the dot entries nor the file inside sub is listed.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, u"B.IFO");
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(entries[1].name, u"a.vob");
  EXPECT_EQ(entries[2].name, u"sub");
  EXPECT_TRUE(entries[2].isDirectory);
  EXPECT_FALSE(ListFolder(U16(dir / "absent"), entries));

  EXPECT_TRUE(DeleteFile(U16(dir / "a.vob")));
  EXPECT_FALSE(fs::exists(dir / "a.vob"));
  EXPECT_FALSE(DeleteFile(U16(dir / "a.vob")));
  EXPECT_FALSE(DeleteFile(U16(dir / "sub")));  // never a folder
  EXPECT_TRUE(fs::exists(dir / "sub" / "inner"));
}

TEST(EngineFileAccess, NamesThatAreNotUtf8CanStillBeDeleted) {
  const fs::path dir = FreshTestDir();
  // The bytes FF and FE never occur in valid UTF-8, yet POSIX accepts them in a file name.
  const std::string raw = dir.string() + "/bad\xff\xfename";
  WriteBytes(fs::path(raw), {1});
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(ListFolder(U16(dir), entries));
  ASSERT_EQ(entries.size(), 1u);
  // Each bad byte becomes one replacement character, which cannot be turned back into the
  // original. Deleting therefore has to go through nativeName, which keeps the raw bytes.
  EXPECT_EQ(entries[0].name, u"bad\uFFFD\uFFFDname");
  EXPECT_TRUE(DeleteNativeFile(dir.string() + "/" + entries[0].nativeName));
  EXPECT_FALSE(fs::exists(fs::path(raw)));
}

// A slash is put in only when the folder is not empty and does not already end with one.
TEST(EngineFileAccess, JoinPath) {
  EXPECT_EQ(JoinPath(u"/out", u"VIDEO_TS.IFO"), u"/out/VIDEO_TS.IFO");
  EXPECT_EQ(JoinPath(u"/out/", u"VIDEO_TS.IFO"), u"/out/VIDEO_TS.IFO");
  EXPECT_EQ(JoinPath(u"", u"VIDEO_TS.IFO"), u"VIDEO_TS.IFO");
  EXPECT_EQ(JoinPath(u"C:\\odd", u"x"), u"C:\\odd/x");  // a backslash is an ordinary character
}

}  // namespace
}  // namespace ostrevane_test
