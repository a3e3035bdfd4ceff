// The information images composed over plain inputs, written as a disc and
// read back by libdvdread: every table where the format puts it, and the
// fields players rely on.

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dvd_checker.h"
#include "error_context.h"
#include "field_encoders.h"
#include "ifo_fields.h"
#include "ifo_tables.h"
#include "info_files.h"
#include "nav_commands.h"
#include "ostrevane/error_codes.h"
#include "program_chain.h"
#include "test_support.h"
#include "vmgi_image.h"
#include "vtsi_image.h"

namespace ostrevane_test {
namespace {

using namespace ostrevane;

// A VOB set of consecutive VOBUs of the given sector counts, cut into cells;
// cellParts gives each cell's part file (cell IDs restart in every part).
VobSetLayout MakeSet(const std::vector<uint32_t>& vobuSectors, const std::vector<size_t>& cellStarts,
                     const std::vector<uint16_t>& cellParts = {}) {
  // Sectors are numbered from the start of the set. MakeSet({10, 20, 15, 25, 30}, {0, 2, 3}) gives
  // VOBU starts 0, 10, 30, 45 and 70, a size of 100 sectors, and cells over sectors 0-29, 30-44
  // and 45-99.
  VobSetLayout set;
  std::vector<uint32_t> ends;
  uint32_t sector = 0;
  for (const uint32_t n : vobuSectors) {
    set.vobuStarts.push_back(sector);
    sector += n;
    // Last sectors are inclusive, so each VOBU needs at least one sector; a leading count of zero
    // would wrap.
    ends.push_back(sector - 1);
  }
  set.sectors = sector;
  uint8_t cellInPart = 0;
  for (size_t c = 0; c < cellStarts.size(); ++c) {
    // A cell runs up to the VOBU before the next cell's start, and the final cell up to the last
    // VOBU. The starts must therefore ascend, and begin at 0 if no VOBU is to be left out.
    const size_t last = (c + 1 < cellStarts.size() ? cellStarts[c + 1] : vobuSectors.size()) - 1;
    const uint16_t part = cellParts.empty() ? 0 : cellParts[c];
    // VOB IDs are the part number plus one, so this compares against the previous cell's part.
    // Parts 0, 0, 1 give cell IDs 1, 2, 1. The c > 0 test keeps back() away from an empty list.
    if (c > 0 && part != set.cells.back().vobId - 1) {
      cellInPart = 0;
    }
    CellAddress cell;
    cell.vobId = static_cast<uint16_t>(part + 1);
    cell.cellId = ++cellInPart;
    cell.firstSector = set.vobuStarts[cellStarts[c]];
    cell.lastSector = ends[last];
    set.cells.push_back(cell);
  }
  // Taken from the last cell, so the part numbers have to ascend from 0 without gaps.
  set.partCount = static_cast<uint16_t>(cellParts.empty() ? 1 : cellParts.back() + 1);
  // One AC-3 stream is the default; a test that needs other audio changes the set afterwards.
  set.audioCount = 1;
  set.audio[0].coding = kAudioAc3;
  return set;
}

// A set of n VOBUs of 3 sectors each, one cell in each of `parts` part files.
VobSetLayout LongSet(size_t n, uint16_t parts) {
  // Cells split the VOBUs evenly: LongSet(1500, 3) starts them at VOBUs 0, 500 and 1000 over 4500
  // sectors. Each is cell 1 of its own VOB.
  std::vector<size_t> starts;
  std::vector<uint16_t> cellParts;
  for (uint16_t p = 0; p < parts; ++p) {
    starts.push_back(n * p / parts);
    cellParts.push_back(p);
  }
  return MakeSet(std::vector<uint32_t>(n, 3), starts, cellParts);
}

// The PGC the engine would build over a set's cells (set may be null).
std::vector<uint8_t> PgcOver(const VobSetLayout* set, const std::vector<int32_t>& chapterCells, int kind,
                             int titleNumber, int titleCount, int noMainMenu = 0) {
  std::vector<PgcCell> cells;
  // A null set skips the loop, so menu-less and first-play PGCs are built from no cells.
  for (size_t c = 0; set && c < set->cells.size(); ++c) {
    const CellAddress& address = set->cells[c];
    PgcCell cell;
    // A fixed duration is enough, as nothing here ties it to the sector counts.
    cell.duration = 1.5;
    cell.firstVobuStart = address.firstSector;
    // The starts ascend, so the last one not beyond the cell's end is that of its final VOBU. For
    // a cell over sectors 0-29 with starts 0, 10 and 30 this leaves 10.
    for (const uint32_t start : set->vobuStarts) {
      if (start <= address.lastSector) {
        cell.lastVobuStart = start;
      }
    }
    cell.lastVobuEnd = address.lastSector;
    // Back from the one-based IDs of the address table to the zero-based indexes of PgcCell.
    cell.partIndex = address.vobId - 1;
    cell.cellInPart = address.cellId - 1;
    cells.push_back(cell);
  }
  const PgcSource source{chapterCells, set ? set->video.standard : kNtsc};
  CPgcBlock block;
  EXPECT_EQ(block.BuildPgc(cells, set ? &source : nullptr, kind, titleNumber, titleCount, nullptr, noMainMenu, 1),
            0);
  // Copied out because the block and its buffer end with this function.
  return {block.Data(), block.Data() + block.Size()};
}

// What WriteDisc needs for one title set. chapterCells has one entry per chapter, so its size
// becomes the chapter count; an absent menu means that no menu VOB is written.
struct TitleSetInput {
  VobSetLayout movie;
  std::vector<int32_t> chapterCells;
  std::optional<VobSetLayout> menu;
};

// The folder to read back, with the progress values reported while composing the video manager and
// the first title set.
struct WrittenDisc {
  fs::path videoTs;
  std::vector<double> vmgReports;
  std::vector<double> firstVtsReports;
};

void WriteSparseVob(const fs::path& file, uint32_t sectors) {
  WriteBytes(file, {});
  // Growing the file leaves zeros without writing them. The cast comes before the multiplication
  // so that large sector counts do not overflow 32 bits.
  fs::resize_file(file, static_cast<uintmax_t>(sectors) * kSectorSize);
}

// Composes every information file of a disc as the engine does and writes
// them with VOBs of the right sizes (holes: the readers only place them).
WrittenDisc WriteDisc(const std::vector<TitleSetInput>& sets, const VobSetLayout* mainMenu) {
  // Title sets come first because the video manager needs the size of each one and a copy of its
  // attributes, and both are known only once that set's image is composed.
  WrittenDisc disc;
  disc.videoTs = FreshTestDir() / "VIDEO_TS";
  fs::create_directories(disc.videoTs);
  const int titleCount = static_cast<int>(sets.size());
  // Declared outside the loop because each TitleSetEntry points into its image until ComposeVmgi
  // has run.
  std::vector<std::vector<uint8_t>> images(sets.size());
  VmgiInputs vmg;
  for (int n = 1; n <= titleCount; ++n) {
    const TitleSetInput& set = sets[static_cast<size_t>(n - 1)];
    VtsiInputs in;
    in.chapterCount = static_cast<int>(set.chapterCells.size());
    // The inputs point at the caller's layouts, and menu stays null for a set without one.
    in.movie = &set.movie;
    in.menu = set.menu ? &*set.menu : nullptr;
    in.titlePgc = PgcOver(&set.movie, set.chapterCells, kPgcTitle, n, titleCount);
    // A set without a menu still gets a menu PGC, of a kind of its own and without cells.
    in.menuPgc = set.menu ? PgcOver(&*set.menu, {0}, kPgcTitleMenu, n, titleCount)
                          : PgcOver(nullptr, {}, kPgcNoTitleMenu, n, titleCount);
    std::vector<uint8_t>& image = images[static_cast<size_t>(n - 1)];
    // Returning 0 lets the composition go on; any other answer cancels it, as
    // CancelStopsAtTheReport shows.
    EXPECT_EQ(ComposeVtsi(in, image,
                          [&](double p) {
                            if (n == 1) disc.firstVtsReports.push_back(p);
                            return 0;
                          }),
              kOk);
    char stem[16];
    // For set 1 the stem is VTS_01_. Adding 0 names the information files and the menu VOB, adding
    // 1 the title VOB.
    std::snprintf(stem, sizeof stem, "VTS_%02d_", n);
    EXPECT_EQ(WriteInfoFiles(U16(disc.videoTs / (std::string(stem) + "0")), image), kOk);
    if (set.menu) {
      WriteSparseVob(disc.videoTs / (std::string(stem) + "0.VOB"), set.menu->sectors);
    }
    WriteSparseVob(disc.videoTs / (std::string(stem) + "1.VOB"), set.movie.sectors);
    TitleSetEntry entry;
    entry.chapterCount = in.chapterCount;
    // The image counts twice, once as IFO and once as BUP. These totals let the video manager work
    // out where each set starts on the disc.
    entry.sectors = set.movie.sectors + (set.menu ? set.menu->sectors : 0) +
                    2 * static_cast<uint32_t>(image.size() / kSectorSize);
    entry.attributes = image.data() + ifo::vtsi::kAttributeBlock.offset;
    vmg.titleSets.push_back(entry);
  }
  vmg.mainMenu = mainMenu;
  // The last argument tells the first-play PGC that there is no main menu. The menu PGC below gets
  // the same flag and, in that case, no cells.
  vmg.firstPlayPgc = PgcOver(nullptr, {}, kPgcFirstPlay, 1, titleCount, mainMenu ? 0 : 1);
  vmg.menuPgc = mainMenu ? PgcOver(mainMenu, {0}, kPgcMainMenu, 1, titleCount)
                         : PgcOver(nullptr, {}, kPgcMainMenu, 1, titleCount, 1);
  std::vector<uint8_t> image;
  // Has to run while images is still alive, since the entries point into it.
  EXPECT_EQ(ComposeVmgi(vmg, image, [&](double p) { disc.vmgReports.push_back(p); return 0; }), kOk);
  EXPECT_EQ(WriteInfoFiles(U16(disc.videoTs / "VIDEO_TS"), image), kOk);
  if (mainMenu) {
    WriteSparseVob(disc.videoTs / "VIDEO_TS.VOB", mainMenu->sectors);
  }
  return disc;
}

uint32_t FileSectors(const fs::path& file) {
  // A missing file counts as zero sectors, so the same layout sums hold whether or not a menu VOB
  // exists.
  return fs::exists(file) ? static_cast<uint32_t>(fs::file_size(file) / kSectorSize) : 0;
}

// The information files of a written disc as libdvdread reads them.
class DvdRead {
 public:
  // DVDOpen gives null on failure. Ifo then returns null as well, and the test stops at its own
  // null check.
  explicit DvdRead(const fs::path& videoTs) : m_dvd(DVDOpen(videoTs.c_str())) {}
  ~DvdRead() {
    // The information handles are closed before the reader they were opened from.
    for (ifo_handle_t* ifo : m_open) {
      ifoClose(ifo);
    }
    if (m_dvd != nullptr) {
      DVDClose(m_dvd);
    }
  }
  // A copy would close the same handles a second time.
  DvdRead(const DvdRead&) = delete;
  DvdRead& operator=(const DvdRead&) = delete;

  // The video manager (0) or a title set; null when it does not read.
  const ifo_handle_t* Ifo(int n) {
    // Each call opens the file anew, and the handle stays valid until this object is destroyed.
    // Callers must not close it.
    ifo_handle_t* ifo = m_dvd ? ifoOpen(m_dvd, n) : nullptr;
    if (ifo != nullptr) {
      m_open.push_back(ifo);
    }
    return ifo;
  }

 private:
  dvd_reader_t* m_dvd;
  std::vector<ifo_handle_t*> m_open;
};

// A cell address table and VOBU map as read, against the set they describe.
void ExpectAddressesOf(const VobSetLayout& set, const c_adt_t* cadt, const vobu_admap_t* admap,
                       const std::string& where) {
  SCOPED_TRACE(where);
  // A fatal check in a helper leaves just the helper, so the test goes on with its next table.
  ASSERT_NE(cadt, nullptr);
  ASSERT_NE(admap, nullptr);
  EXPECT_EQ(cadt->nr_of_vobs, set.partCount);
  // last_byte is the offset of the table's final byte, counted from its header. Three cells of 12
  // bytes behind an 8-byte header give 43, and 43 + 1 - 8 is 36 bytes, or three entries.
  ASSERT_EQ((cadt->last_byte + 1 - C_ADT_SIZE) / sizeof(cell_adr_t), set.cells.size());
  for (size_t c = 0; c < set.cells.size(); ++c) {
    const cell_adr_t& read = cadt->cell_adr_table[c];
    EXPECT_EQ(read.vob_id, set.cells[c].vobId) << "cell " << c;
    EXPECT_EQ(read.cell_id, set.cells[c].cellId) << "cell " << c;
    EXPECT_EQ(read.start_sector, set.cells[c].firstSector) << "cell " << c;
    EXPECT_EQ(read.last_sector, set.cells[c].lastSector) << "cell " << c;
  }
  // Fatal, because std::equal below reads as many starts from the raw table as the set has. For
  // 1500 VOBUs last_byte is 6003.
  ASSERT_EQ((admap->last_byte + 1 - VOBU_ADMAP_SIZE) / 4, set.vobuStarts.size());
  EXPECT_TRUE(std::equal(set.vobuStarts.begin(), set.vobuStarts.end(), admap->vobu_start_sectors));
}

// Title set 1: a PAL 16:9 title of three chapters with a menu and two audio
// streams; title set 2: an NTSC title without menu over three part files and
// 1500 VOBUs, so its tables span several sectors. The disc has a main menu.
TEST(EngineIfoImages, ADiscReadsBackThroughTheDvdReader) {
  TitleSetInput first;
  // 100 sectors in five VOBUs, with cells starting at VOBUs 0, 2 and 3, so that a cell may hold
  // more than one VOBU.
  first.movie = MakeSet({10, 20, 15, 25, 30}, {0, 2, 3});
  first.movie.video = {kPal, kRes720, kAspect16x9, 2};
  first.movie.audioCount = 2;
  first.movie.audio[1].coding = kAudioLpcm;
  // The second stream is 16-bit LPCM, so the two attribute entries differ and a swap would show.
  first.movie.audio[1].quantization = kQuant16;
  first.chapterCells = {0, 1, 2};
  first.menu = MakeSet({7}, {0});
  first.menu->video.standard = kPal;
  TitleSetInput second;
  // The VOBU map alone takes 4 + 1500 * 4 = 6004 bytes, nearly three sectors.
  second.movie = LongSet(1500, 3);
  second.movie.video.aspect = kAspect16x9;
  second.chapterCells = {0};
  VobSetLayout mainMenu = MakeSet({5, 4}, {0});
  // Clears the AC-3 stream that MakeSet puts in, so the video manager has to report no menu audio.
  mainMenu.audioCount = 0;
  const WrittenDisc disc = WriteDisc({first, second}, &mainMenu);

  // Pins both the values and their order. A caller sees these reports as progress, and at each of
  // them it may cancel.
  EXPECT_EQ(disc.vmgReports, (std::vector<double>{10, 50, 90}));
  EXPECT_EQ(disc.firstVtsReports, (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
  // libdvdread's own value checks, each cell against its address entry and
  // the VOBU map, and each title set where the title search table puts it.
  EXPECT_EQ(CheckDiscStructure(disc.videoTs), std::vector<std::string>{});

  DvdRead dvd(disc.videoTs);
  const ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_NE(vmg, nullptr);
  const vmgi_mat_t& vmgMat = *vmg->vmgi_mat;
  const fs::path& dir = disc.videoTs;
  const uint32_t vmgInfo = FileSectors(dir / "VIDEO_TS.IFO");
  EXPECT_EQ(std::string(vmgMat.vmg_identifier, 12), "DVDVIDEO-VMG");
  // On disc the IFO comes first, then the menu VOB, then the BUP, which is as long as the IFO. The
  // last sector is counted from zero, hence the minus one.
  EXPECT_EQ(vmgMat.vmg_last_sector, 2 * vmgInfo + FileSectors(dir / "VIDEO_TS.VOB") - 1);
  EXPECT_EQ(vmgMat.vmgi_last_sector, vmgInfo - 1);
  EXPECT_EQ(vmgMat.specification_version, 0x11);
  EXPECT_EQ(vmgMat.vmg_nr_of_volumes, 1);
  EXPECT_EQ(vmgMat.vmg_this_volume_nr, 1);
  EXPECT_EQ(vmgMat.disc_side, 1);
  EXPECT_EQ(vmgMat.vmg_nr_of_title_sets, 2);
  // The menu VOB starts right behind the IFO, so its offset equals the IFO's length.
  EXPECT_EQ(vmgMat.vmgm_vobs, vmgInfo);
  EXPECT_EQ(vmgMat.vmgm_video_attr.video_format, 0);  // NTSC
  EXPECT_EQ(vmgMat.nr_of_vmgm_audio_streams, 0);
  EXPECT_EQ(vmgMat.nr_of_vmgm_subp_streams, 1);
  ASSERT_NE(vmg->first_play_pgc, nullptr);
  // The first-play PGC works through its pre-commands, so at least one has to be there.
  EXPECT_GT(vmg->first_play_pgc->command_tbl->nr_of_pre, 0);

  // The title search table: one title per set, each the set's first title.
  ASSERT_NE(vmg->tt_srpt, nullptr);
  ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 2);
  for (int t = 0; t < 2; ++t) {
    const title_info_t& title = vmg->tt_srpt->title[t];
    EXPECT_EQ(title.nr_of_ptts, t == 0 ? 3 : 1);
    EXPECT_EQ(title.title_set_nr, t + 1);
    // This is the title's number within its own set, so it is 1 for both and does not follow t.
    EXPECT_EQ(title.vts_ttn, 1);
    EXPECT_EQ(title.nr_of_angles, 1);
    EXPECT_EQ(title.pb_ty.multi_or_random_pgc_title, 0);
    EXPECT_EQ(title.pb_ty.jlc_exists_in_cell_cmd, 1);
    EXPECT_EQ(title.pb_ty.jlc_exists_in_prepost_cmd, 1);
    EXPECT_EQ(title.pb_ty.jlc_exists_in_button_cmd, 1);
    EXPECT_EQ(title.pb_ty.jlc_exists_in_tt_dom, 1);
  }
  // The main menu: one language unit with a root menu, the title menu's entry PGC.
  ASSERT_NE(vmg->pgci_ut, nullptr);
  ASSERT_EQ(vmg->pgci_ut->nr_of_lus, 1);
  EXPECT_EQ(vmg->pgci_ut->lu[0].exists, 0x80);
  ASSERT_EQ(vmg->pgci_ut->lu[0].pgcit->nr_of_pgci_srp, 1);
  // The high bit marks an entry PGC and the low four bits name the menu: 2 is the title menu, 3
  // the root menu that title set 1 has below.
  EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].entry_id, 0x82);
  EXPECT_EQ(vmg->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc->nr_of_cells, 1);
  ExpectAddressesOf(mainMenu, vmg->menu_c_adt, vmg->menu_vobu_admap, "main menu");

  // Title set 1.
  const ifo_handle_t* vts = dvd.Ifo(1);
  ASSERT_NE(vts, nullptr);
  const vtsi_mat_t& mat = *vts->vtsi_mat;
  const uint32_t info = FileSectors(dir / "VTS_01_0.IFO");
  const uint32_t menuVob = FileSectors(dir / "VTS_01_0.VOB");
  EXPECT_EQ(std::string(mat.vts_identifier, 12), "DVDVIDEO-VTS");
  // Same order as for the video manager, with the title VOB between menu VOB and BUP: twice the
  // IFO, plus 7 and 100 sectors, less one.
  EXPECT_EQ(mat.vts_last_sector, 2 * info + menuVob + FileSectors(dir / "VTS_01_1.VOB") - 1);
  EXPECT_EQ(mat.vtsi_last_sector, info - 1);
  EXPECT_EQ(mat.specification_version, 0x11);
  // The management table fills exactly the first sector.
  EXPECT_EQ(mat.vtsi_last_byte, 2047u);
  EXPECT_EQ(mat.vtsm_vobs, info);
  // The title VOB follows the IFO and the 7-sector menu VOB.
  EXPECT_EQ(mat.vtstt_vobs, info + menuVob);
  EXPECT_EQ(mat.vtsm_video_attr.video_format, 1);  // PAL
  EXPECT_EQ(mat.nr_of_vtsm_audio_streams, 1);
  EXPECT_EQ(mat.nr_of_vtsm_subp_streams, 1);
  EXPECT_EQ(mat.vts_video_attr.mpeg_version, 1);  // MPEG-2
  EXPECT_EQ(mat.vts_video_attr.video_format, 1);
  EXPECT_EQ(mat.vts_video_attr.display_aspect_ratio, 3);  // 16:9
  EXPECT_EQ(mat.vts_video_attr.picture_size, 0);          // 720 wide
  ASSERT_EQ(mat.nr_of_vts_audio_streams, 2);
  EXPECT_EQ(mat.vts_audio_attr[0].audio_format, 0);  // AC-3
  EXPECT_EQ(mat.vts_audio_attr[1].audio_format, 4);  // LPCM
  EXPECT_EQ(mat.vts_audio_attr[1].quantization, 0);  // 16 bits
  EXPECT_EQ(mat.nr_of_vts_subp_streams, 0);
  // Every chapter is a program of the title's one PGC.
  ASSERT_NE(vts->vts_ptt_srpt, nullptr);
  ASSERT_EQ(vts->vts_ptt_srpt->nr_of_srpts, 1);
  ASSERT_EQ(vts->vts_ptt_srpt->title[0].nr_of_ptts, 3);
  for (int c = 0; c < 3; ++c) {
    // PGC and program numbers count from one, so chapter index 0 is program 1 of PGC 1.
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[c].pgcn, 1);
    EXPECT_EQ(vts->vts_ptt_srpt->title[0].ptt[c].pgn, c + 1);
  }
  ASSERT_EQ(vts->vts_pgcit->nr_of_pgci_srp, 1);
  // The high bit marks an entry PGC again, but in the title domain the rest is the title number,
  // here 1.
  EXPECT_EQ(vts->vts_pgcit->pgci_srp[0].entry_id, 0x81);
  EXPECT_EQ(vts->vts_pgcit->pgci_srp[0].pgc->nr_of_programs, 3);
  EXPECT_EQ(vts->vts_pgcit->pgci_srp[0].pgc->nr_of_cells, 3);
  ASSERT_EQ(vts->pgci_ut->nr_of_lus, 1);
  EXPECT_EQ(vts->pgci_ut->lu[0].pgcit->pgci_srp[0].entry_id, 0x83);  // root menu
  ExpectAddressesOf(*first.menu, vts->menu_c_adt, vts->menu_vobu_admap, "title set 1 menu");
  ExpectAddressesOf(first.movie, vts->vts_c_adt, vts->vts_vobu_admap, "title set 1");

  // The video manager's copy of its attributes.
  ASSERT_NE(vmg->vts_atrt, nullptr);
  ASSERT_EQ(vmg->vts_atrt->nr_of_vtss, 2);
  const vts_attributes_t& copy = vmg->vts_atrt->vts[0];
  // Both structures come out of libdvdread in the same byte order, so comparing memory covers all
  // the bit fields at once.
  EXPECT_EQ(std::memcmp(&copy.vtstt_vobs_video_attr, &mat.vts_video_attr, sizeof(video_attr_t)), 0);
  EXPECT_EQ(copy.nr_of_vtstt_audio_streams, 2);
  // Limited to the two streams in use.
  EXPECT_EQ(std::memcmp(copy.vtstt_audio_attr, mat.vts_audio_attr, 2 * sizeof(audio_attr_t)), 0);
  EXPECT_EQ(std::memcmp(&copy.vtsm_vobs_attr, &mat.vtsm_video_attr, sizeof(video_attr_t)), 0);
  EXPECT_EQ(copy.nr_of_vtsm_subp_streams, 1);

  // Title set 2: no menu, three parts, tables over several sectors.
  const ifo_handle_t* plain = dvd.Ifo(2);
  ASSERT_NE(plain, nullptr);
  const uint32_t plainInfo = FileSectors(dir / "VTS_02_0.IFO");
  // Zero stands for no menu VOB. The title VOB then follows the IFO directly, which the next check
  // confirms.
  EXPECT_EQ(plain->vtsi_mat->vtsm_vobs, 0u);
  EXPECT_EQ(plain->vtsi_mat->vtstt_vobs, plainInfo);
  EXPECT_EQ(plain->vtsi_mat->vts_last_sector, 2 * plainInfo + second.movie.sectors - 1);
  EXPECT_EQ(plain->vtsi_mat->nr_of_vtsm_subp_streams, 0);
  EXPECT_EQ(plain->vtsi_mat->nr_of_vtsm_audio_streams, 0);
  EXPECT_EQ(plain->vtsi_mat->vts_video_attr.video_format, 0);          // NTSC
  EXPECT_EQ(plain->vtsi_mat->vts_video_attr.display_aspect_ratio, 3);  // 16:9
  EXPECT_EQ(plain->menu_c_adt, nullptr);
  // The language unit is present even without a menu, and its PGC has no cells.
  EXPECT_EQ(plain->pgci_ut->lu[0].pgcit->pgci_srp[0].pgc->nr_of_cells, 0);
  // Each part has a VOB ID of its own and restarts its cell IDs at 1, so this also covers several
  // VOBs in one address table.
  ExpectAddressesOf(second.movie, plain->vts_c_adt, plain->vts_vobu_admap, "title set 2");
  // Checked for the second set as well, to show that the copy follows each set and is not always
  // taken from the first.
  EXPECT_EQ(std::memcmp(&vmg->vts_atrt->vts[1].vtstt_vobs_video_attr, &plain->vtsi_mat->vts_video_attr,
                        sizeof(video_attr_t)),
            0);
}

// Without a main menu the video manager has no menu VOB, tables or
// attributes, only its subpicture count.
TEST(EngineIfoImages, ADiscWithoutMenusReadsBack) {
  TitleSetInput only;
  only.movie = MakeSet({10}, {0});
  only.chapterCells = {0};
  const WrittenDisc disc = WriteDisc({only}, nullptr);
  EXPECT_EQ(CheckDiscStructure(disc.videoTs), std::vector<std::string>{});

  DvdRead dvd(disc.videoTs);
  const ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_NE(vmg, nullptr);
  EXPECT_EQ(vmg->vmgi_mat->vmgm_vobs, 0u);
  // Just the IFO and the BUP are left, so the total is twice the IFO less one.
  EXPECT_EQ(vmg->vmgi_mat->vmg_last_sector, 2 * FileSectors(disc.videoTs / "VIDEO_TS.IFO") - 1);
  EXPECT_EQ(vmg->vmgi_mat->nr_of_vmgm_audio_streams, 0);
  EXPECT_EQ(vmg->vmgi_mat->nr_of_vmgm_subp_streams, 1);
  EXPECT_EQ(vmg->menu_c_adt, nullptr);
  EXPECT_EQ(vmg->menu_vobu_admap, nullptr);
  ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 1);
  EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 1);
  const ifo_handle_t* vts = dvd.Ifo(1);
  ASSERT_NE(vts, nullptr);
  EXPECT_EQ(vts->vtsi_mat->vtsm_vobs, 0u);
  ExpectAddressesOf(only.movie, vts->vts_c_adt, vts->vts_vobu_admap, "title set 1");
}

TEST(EngineIfoImages, CancelStopsAtTheReport) {
  const VobSetLayout movie = MakeSet({10}, {0});
  VtsiInputs in;
  in.movie = &movie;
  in.titlePgc = PgcOver(&movie, {0}, kPgcTitle, 1, 1);
  in.menuPgc = PgcOver(nullptr, {}, kPgcNoTitleMenu, 1, 1);
  std::vector<uint8_t> image;
  // Going by the reports seen above, 10 to 40 are answered with 0, and the first nonzero answer
  // comes at 50. It has to end the work with kCancelled and not with success or an error.
  EXPECT_EQ(ComposeVtsi(in, image, [](double p) { return p >= 50 ? 1 : 0; }), kCancelled);
  // A zeroed block of full size stands in for a composed title set, since ComposeVmgi takes the
  // attributes through a bare pointer that carries no length.
  const std::vector<uint8_t> attributes(ifo::vtsi::kAttributeBlock.size, 0);
  VmgiInputs vmg;
  vmg.titleSets.push_back({1, 20, attributes.data()});
  vmg.firstPlayPgc = PgcOver(nullptr, {}, kPgcFirstPlay, 1, 1, 1);
  vmg.menuPgc = PgcOver(nullptr, {}, kPgcMainMenu, 1, 1, 1);
  // Of the reports at 10, 50 and 90, the second one cancels.
  EXPECT_EQ(ComposeVmgi(vmg, image, [](double p) { return p >= 50 ? 1 : 0; }), kCancelled);
}

TEST(EngineInfoFiles, WrittenTwiceOrTheFailingFileNamed) {
  const fs::path dir = FreshTestDir();
  const std::vector<uint8_t> image(4096, 0x5A);
  ASSERT_EQ(WriteInfoFiles(U16(dir / "VTS_01_0"), image), kOk);
  // Both files have to match the image byte for byte, as the backup is a plain copy.
  EXPECT_EQ(ReadBytes(dir / "VTS_01_0.IFO"), image);
  EXPECT_EQ(ReadBytes(dir / "VTS_01_0.BUP"), image);

  EXPECT_EQ(WriteInfoFiles(U16(dir / "missing" / "VIDEO_TS"), image), kErrCreateFailed);
  // The IFO is the first file tried, so it is the one named, with its extension added to the stem.
  EXPECT_EQ(TheErrorContext().fileName, U16(dir / "missing" / "VIDEO_TS.IFO"));

  // The backup lands on a full device: the write fails after the file was created.
  fs::create_symlink("/dev/full", dir / "VIDEO_TS.BUP");
  EXPECT_EQ(WriteInfoFiles(U16(dir / "VIDEO_TS"), image), kErrWriteFailed);
  // The context must now name the backup and no longer the file from the earlier failure.
  EXPECT_EQ(TheErrorContext().fileName, U16(dir / "VIDEO_TS.BUP"));
  // The IFO is written before the backup and stays complete when the backup fails.
  EXPECT_EQ(ReadBytes(dir / "VIDEO_TS.IFO"), image);
}

}  // namespace
}  // namespace ostrevane_test
