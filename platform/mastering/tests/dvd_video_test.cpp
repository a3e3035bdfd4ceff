// DVD-Video discs: a VIDEO_TS folder authored by dvdauthor (whose title sets
// start after gaps) as an image that lsdvd and libdvdread read and play.
#include "test_support.h"
#include "tree_listing.h"
#include "vantiro/mastering/dvd_video.h"
#include "vantiro/mastering/errors.h"
#include "vantiro/mastering/image_stream.h"

#include <dvdread/dvd_reader.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

namespace vantiro::mastering {
namespace {
using testing::TempDir;

// name -> first block, in the order `isoinfo -l` lists /VIDEO_TS.
std::map<std::string, std::uint64_t> videoTsBlocks(const std::string& image) {
  // Parses the listing text. A file line such as "---------- ... [    275 00]  VIDEO_TS.IFO;1"
  // gives the name VIDEO_TS.IFO and block 275.
  std::string out;
  EXPECT_EQ(testing::run({"isoinfo", "-l", "-i", image}, &out), 0) << out;
  std::map<std::string, std::uint64_t> blocks;
  std::istringstream lines(out);
  bool inVideoTs = false;
  for (std::string line; std::getline(lines, line);) {
    // Each heading switches collection on or off for the lines that follow it, until the next
    // heading.
    if (line.rfind("Directory listing of ", 0) == 0) inVideoTs = line.find("/VIDEO_TS/") != std::string::npos;
    const auto open = line.find('[');
    // Folder lines start with 'd' and are skipped here, along with headings and blank lines.
    if (!inVideoTs || line.empty() || line[0] != '-' || open == std::string::npos) continue;
    // Steps over the bracket and the two blanks before the name; the next line drops the version
    // number from ';' on.
    std::string name = line.substr(line.find(']', open) + 3);
    name = name.substr(0, name.find(';'));
    // stoull skips the leading blanks and stops at the blank after the block number.
    blocks[name] = std::stoull(line.substr(open + 1));
  }
  return blocks;
}

// The clip and the authored folder are made once and shared by the tests. The tests write into the
// same temporary folder, so each needs output names of its own, such as dvd.iso and order.iso.
class DvdVideo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::string out;
    const std::string mpg = *dir_ / "clip.mpg";
    // Two seconds of NTSC DVD video with a tone; the title lengths expected from lsdvd follow from
    // this.
    ASSERT_EQ(testing::run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001", "-f",
                            "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "2", "-target", "ntsc-dvd",
                            "-y", mpg}, &out), 0) << out;
    const std::string author = *dir_ / "authored";
    // Two title sets, the first with two chapters.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-t", "-c", "0,1", mpg}, {"-t", mpg}, {"-T"}}) {
      // Every run works on the same output folder: each -t adds a title set, and -T then writes
      // the disc's table of contents, so it has to come last. Chapter marks at 0 and 1 seconds
      // give the first title its two chapters.
      std::vector<std::string> cmd{"env", "VIDEO_FORMAT=NTSC", "dvdauthor", "-o", author};
      cmd.insert(cmd.end(), args.begin(), args.end());
      ASSERT_EQ(testing::run(cmd, &out), 0) << out;
    }
    // The folder in lower case, as other tools may leave it.
    const std::string lower = *dir_ / "lower/video_ts";
    testing::makeFolders(lower);
    for (const auto& e : std::filesystem::directory_iterator(author + "/VIDEO_TS")) {
      std::string name = e.path().filename().string();
      // The cast to unsigned char is needed because tolower is undefined for negative values.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::filesystem::copy_file(e.path(), lower + "/" + name);
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Writes the folder as a DVD-Video image with both file systems and returns the image path. The
  // label is the disc title that lsdvd is expected to print.
  static std::string writeDvd(const std::string& folder, const std::string& image) {
    Compilation c = makeDvdVideoCompilation(folder);
    ImageSettings settings;
    settings.fileSystems = kIso9660 | kUdf;
    settings.dvdVideo = true;
    settings.volumeLabel = "MY_MOVIE";
    ImageStream stream(c, settings);
    writeImageFile(stream, image);
    return image;
  }

  static TempDir* dir_;
};
TempDir* DvdVideo::dir_ = nullptr;

TEST_F(DvdVideo, PlayersReadTheTitlesFromTheImage) {
  // Starts from the lower-case copy, so the players find their files only if the names are turned
  // into upper case.
  const std::string image = writeDvd(*dir_ / "lower/video_ts", *dir_ / "dvd.iso");
  std::string out;
  ASSERT_EQ(testing::run({"lsdvd", "-c", image}, &out), 0) << out;
  EXPECT_NE(out.find("Disc Title: MY_MOVIE"), std::string::npos) << out;
  EXPECT_NE(out.find("Title: 01, Length: 00:00:02.000 Chapters: 02"), std::string::npos) << out;
  EXPECT_NE(out.find("Title: 02, Length: 00:00:02.000 Chapters: 01"), std::string::npos) << out;

  // libdvdread finds the title VOBs through UDF and reads them whole.
  dvd_reader_t* dvd = DVDOpen(image.c_str());
  ASSERT_NE(dvd, nullptr);
  for (int vts = 1; vts <= 2; ++vts) {
    dvd_file_t* vob = DVDOpenFile(dvd, vts, DVD_READ_TITLE_VOBS);
    ASSERT_NE(vob, nullptr) << vts;
    // Each title is short enough to fit one VOB, so the title's whole content is this single file.
    const std::string source = testing::readFile(*dir_ / ("authored/VIDEO_TS/VTS_0" + std::to_string(vts) + "_1.VOB"));
    const auto blocks = static_cast<size_t>(DVDFileSize(vob));
    // Must hold before the read below, because the buffer has the size of the source file while
    // DVDReadBlocks fills the number of blocks libdvdread reports.
    ASSERT_EQ(blocks * 2048, source.size());
    std::string read(source.size(), '\0');
    ASSERT_EQ(DVDReadBlocks(vob, 0, blocks, reinterpret_cast<unsigned char*>(read.data())), static_cast<ssize_t>(blocks));
    EXPECT_TRUE(read == source) << vts;
    DVDCloseFile(vob);
  }
  DVDClose(dvd);

  // Names in upper case, AUDIO_TS empty, on both sides.
  ASSERT_EQ(testing::run({"7z", "x", "-tudf", "-y", "-o" + (*dir_ / "x"), image}, &out), 0) << out;
  std::string report;
  EXPECT_TRUE(testing::sameTree(*dir_ / "authored/VIDEO_TS", *dir_ / "x/VIDEO_TS", &report)) << report;
  // is_empty throws for a missing path, so this also requires the folder to exist.
  EXPECT_TRUE(std::filesystem::is_empty(*dir_ / "x/AUDIO_TS"));
}

TEST_F(DvdVideo, FilesSitInPlayerOrderAtTheSectorsTheIfosName) {
  const std::string image = writeDvd(*dir_ / "authored/VIDEO_TS", *dir_ / "order.iso");
  const auto ours = videoTsBlocks(image);
  // Player order, each file right after the one before unless the IFO names a later sector.
  const std::vector<std::string> order{"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB",
                                       "VTS_01_0.BUP", "VTS_02_0.IFO", "VTS_02_1.VOB", "VTS_02_0.BUP"};
  // Comparing neighbours is enough to prove the whole order, and at() throws if a file is missing
  // from the image.
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(ours.at(order[i - 1]), ours.at(order[i])) << order[i];
  const std::uint64_t ifo = ours.at("VIDEO_TS.IFO");
  EXPECT_EQ(ours.at("VTS_01_0.IFO") - ifo, 32u);  // dvdauthor leaves the video manager 32 sectors
  EXPECT_EQ(ours.at("VTS_01_1.VOB"), ours.at("VTS_01_0.IFO") + 6);

  // genisoimage's DVD-Video layout puts every file at the same distance from VIDEO_TS.IFO.
  testing::makeFolders(*dir_ / "peer/AUDIO_TS");
  // This copy doesn't create missing parent folders, so the peer folder must exist already; making
  // AUDIO_TS has created it.
  std::filesystem::copy(*dir_ / "authored/VIDEO_TS", *dir_ / "peer/VIDEO_TS");
  std::string out;
  ASSERT_EQ(testing::run({"genisoimage", "-quiet", "-dvd-video", "-o", *dir_ / "peer.iso", *dir_ / "peer"}, &out), 0)
      << out;
  const auto peer = videoTsBlocks(*dir_ / "peer.iso");
  // With equal counts, the loop over genisoimage's files leaves none of ours unchecked.
  ASSERT_EQ(peer.size(), ours.size());
  // Distances are compared, not block numbers, because the two images may start their file data at
  // different blocks.
  for (const auto& [name, lba] : peer) EXPECT_EQ(ours.at(name) - ifo, lba - peer.at("VIDEO_TS.IFO")) << name;
}

TEST_F(DvdVideo, RefusesWhatIsNoDvdVideoDisc) {
  TempDir empty;
  EXPECT_THROW(makeDvdVideoCompilation(empty.path()), MasteringError);
  // A valid compilation, so the refusal that follows comes from the settings: they turn on
  // dvdVideo but leave the file systems at their default, where writeDvd() asks for ISO 9660 with
  // UDF.
  Compilation c = makeDvdVideoCompilation(*dir_ / "authored/VIDEO_TS");
  ImageSettings isoOnly;
  isoOnly.dvdVideo = true;
  EXPECT_THROW(ImageStream(c, isoOnly), MasteringError);
  // The reverse case: the file systems are the ones writeDvd() uses, but the compilation has no
  // VIDEO_TS folder.
  ImageSettings noVideoTs;
  noVideoTs.fileSystems = kIso9660 | kUdf;
  noVideoTs.dvdVideo = true;
  EXPECT_THROW(ImageStream(Compilation(), noVideoTs), MasteringError);
}

}  // namespace
}  // namespace vantiro::mastering
