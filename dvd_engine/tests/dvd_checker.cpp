/*
 * Checks a built DVD folder in two ways. CheckDiscStructure opens the IFO files with libdvdread
 * and compares their tables with each other and with the file sizes, gathering a line of text for
 * each mismatch. PlayDisc runs the disc through libdvdnav, presses the given menu buttons and
 * records where playback went. Neither relies on the engine that wrote the disc, so the results
 * are an outside reading of it. Sizes and positions are counted in sectors of 2048 bytes.
 */
#include "dvd_checker.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ostrevane_test {
namespace {

std::string Name(const char* what, int n) { return std::string(what) + " " + std::to_string(n); }

// A file that is missing or cannot be measured counts as 0 sectors, so callers can add up optional
// files without testing for them. A part of a sector at the end is dropped.
uint64_t FileSectors(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : size / 2048;
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Cells of a PGC against a cell address table and a VOBU map.
void CheckPgcCells(const std::string& where, const pgc_t* pgc, const c_adt_t* cadt, const vobu_admap_t* admap,
                   std::vector<std::string>& problems) {
  if (pgc == nullptr || pgc->nr_of_cells == 0) {
    return;
  }
  // A PGC without cells needs no tables and has already returned. One with cells does, and the
  // lines below would read through a null pointer without this check.
  if (cadt == nullptr || admap == nullptr) {
    problems.push_back(where + ": cells without cell address table or VOBU map");
    return;
  }
  // last_byte is the offset of the table's last byte, so adding 1 gives the length with its
  // header. With an 8-byte header and 12-byte entries, a last_byte of 31 gives (32 - 8) / 12 = 2
  // entries. The VOBU map below works the same way with 4-byte entries.
  const size_t entries = (cadt->last_byte + 1 - C_ADT_SIZE) / sizeof(cell_adr_t);
  const size_t vobus = (admap->last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
  const uint32_t* begin = admap->vobu_start_sectors;
  for (int c = 0; c < pgc->nr_of_cells; ++c) {
    const cell_playback_t& play = pgc->cell_playback[c];
    const cell_position_t& pos = pgc->cell_position[c];
    const cell_adr_t* match = nullptr;
    for (size_t k = 0; k < entries; ++k) {
      // The VOB number and the cell number must both match, as cell numbers repeat from one VOB to
      // another. The search does not stop at a hit, so with duplicate entries the last one counts.
      if (cadt->cell_adr_table[k].vob_id == pos.vob_id_nr && cadt->cell_adr_table[k].cell_id == pos.cell_nr) {
        match = &cadt->cell_adr_table[k];
      }
    }
    const std::string cell = where + " cell " + std::to_string(c + 1);
    if (match == nullptr) {
      problems.push_back(cell + ": no cell address entry for its VOB and cell IDs");
      continue;
    }
    if (play.first_sector != match->start_sector || play.last_sector != match->last_sector) {
      problems.push_back(cell + ": sectors " + std::to_string(play.first_sector) + "-" +
                         std::to_string(play.last_sector) + " but address entry " +
                         std::to_string(match->start_sector) + "-" + std::to_string(match->last_sector));
    }
    // The map lists the sector where each VOBU starts, so a cell's first sector must appear in it
    // exactly. std::find gives the end of the range when it does not.
    if (std::find(begin, begin + vobus, play.first_sector) == begin + vobus) {
      problems.push_back(cell + ": first VOBU not in the VOBU map");
    }
    if (std::find(begin, begin + vobus, play.last_vobu_start_sector) == begin + vobus) {
      problems.push_back(cell + ": last VOBU not in the VOBU map");
    }
  }
}

void CheckMenus(const std::string& where, const ifo_handle_t* ifo, std::vector<std::string>& problems) {
  if (ifo->pgci_ut == nullptr) {
    return;
  }
  // Menus are stored once per language unit, so each unit's PGCs are checked, against the menu
  // tables and not the title ones. A disc part without menus has no pgci_ut and is left alone.
  for (int lu = 0; lu < ifo->pgci_ut->nr_of_lus; ++lu) {
    const pgcit_t* pgcit = ifo->pgci_ut->lu[lu].pgcit;
    for (int p = 0; pgcit && p < pgcit->nr_of_pgci_srp; ++p) {
      CheckPgcCells(where + " menu", pgcit->pgci_srp[p].pgc, ifo->menu_c_adt, ifo->menu_vobu_admap, problems);
    }
  }
}

// Runs f with standard error going to a file and gives back what was printed.
template <typename F>
std::string CaptureStderr(F&& f) {
  // Text still buffered belongs to the real standard error and has to go out before the switch.
  // The switch is made on the descriptor itself, so output printed inside the library is caught as
  // well.
  std::fflush(stderr);
  char name[] = "/tmp/ostrevane-dvdread-XXXXXX";
  const int fd = ::mkstemp(name);
  const int saved = ::dup(2);
  ::dup2(fd, 2);
  f();
  // Without this flush, buffered text would go to the restored standard error and be missing from
  // the result.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(fd);
  std::ifstream in(name);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(name);
  return text;
}

}  // namespace

// Adds up parts 1 to 9 of a title set. Part 0 holds the set's menus and is left out;
// CheckDiscStructure adds it separately.
uint64_t TitleVobSectors(const fs::path& videoTs, int titleSet) {
  uint64_t sectors = 0;
  for (int part = 1; part <= 9; ++part) {
    sectors += FileSectors(videoTs / ("VTS_" + TwoDigits(titleSet) + "_" + std::to_string(part) + ".VOB"));
  }
  return sectors;
}

std::vector<std::string> CheckDiscStructure(const fs::path& videoTs, bool checkPlacement) {
  std::vector<std::string> problems;
  // The work sits in a lambda so that its early returns still lead back through CaptureStderr,
  // which restores standard error.
  const std::string printed = CaptureStderr([&] {
    dvd_reader_t* dvd = DVDOpen(videoTs.c_str());
    if (dvd == nullptr) {
      problems.push_back("DVDOpen failed");
      return;
    }
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    if (vmg == nullptr) {
      problems.push_back("the video manager does not open");
      DVDClose(dvd);
      return;
    }
    CheckMenus("VMG", vmg, problems);
    // Title sets follow the video manager's files on the disc in name order.
    uint64_t start = FileSectors(videoTs / "VIDEO_TS.IFO") + FileSectors(videoTs / "VIDEO_TS.VOB") +
                     FileSectors(videoTs / "VIDEO_TS.BUP");
    const int sets = vmg->vmgi_mat->vmg_nr_of_title_sets;
    for (int n = 1; n <= sets; ++n) {
      const std::string where = Name("VTS", n);
      // Each title must give the sector where its title set starts. If the video manager's files
      // take 20 sectors, set 1 starts at 20; if set 1 takes 100, set 2 starts at 120.
      for (int i = 0; i < vmg->tt_srpt->nr_of_srpts; ++i) {
        const title_info_t& title = vmg->tt_srpt->title[i];
        if (checkPlacement && title.title_set_nr == n && title.title_set_sector != start) {
          problems.push_back(where + ": title search sector " + std::to_string(title.title_set_sector) +
                             " but the files place it at " + std::to_string(start));
        }
      }
      const std::string stem = "VTS_" + TwoDigits(n) + "_";
      // The start moves on before the set is opened, so a set that does not open does not spoil
      // the expected place of the next one.
      start += FileSectors(videoTs / (stem + "0.IFO")) + FileSectors(videoTs / (stem + "0.BUP")) +
               FileSectors(videoTs / (stem + "0.VOB")) + TitleVobSectors(videoTs, n);
      ifo_handle_t* vts = ifoOpen(dvd, n);
      if (vts == nullptr) {
        problems.push_back(where + ": does not open");
        continue;
      }
      CheckMenus(where, vts, problems);
      for (int p = 0; vts->vts_pgcit && p < vts->vts_pgcit->nr_of_pgci_srp; ++p) {
        CheckPgcCells(where + " title", vts->vts_pgcit->pgci_srp[p].pgc, vts->vts_c_adt, vts->vts_vobu_admap,
                      problems);
      }
      ifoClose(vts);
    }
    ifoClose(vmg);
    DVDClose(dvd);
  });
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    // libdvdread reports fields that fail its own checks on standard error and may carry on
    // opening the file. These lines are the only sign of it, so they become problems too.
    if (line.find("CHECK_VALUE failed") != std::string::npos) {
      problems.push_back("libdvdread: " + line);
    }
  }
  return problems;
}

// Plays until maxTitles titles have ended, the presses run out at a still menu, the disc stops, an
// error occurs or the event budget is spent. The budget is needed because a disc may loop without
// end.
PlayTrace PlayDisc(const fs::path& videoTs, const std::vector<int>& presses, int maxTitles, uint64_t eventBudget) {
  PlayTrace trace;
  dvdnav_t* nav = nullptr;
  if (dvdnav_open(&nav, videoTs.c_str()) != DVDNAV_STATUS_OK) {
    trace.error = "dvdnav_open failed";
    return trace;
  }
  dvdnav_set_PGC_positioning_flag(nav, 1);
  std::vector<uint8_t> block(DVD_VIDEO_LB_LEN);
  int currentTitle = 0;  // the title playing, 0 outside titles
  int titlesEnded = 0;
  size_t pressed = 0;
  for (uint64_t events = 0; events < eventBudget; ++events) {
    int32_t event = 0;
    int32_t length = 0;
    if (dvdnav_get_next_block(nav, block.data(), &event, &length) != DVDNAV_STATUS_OK) {
      trace.error = std::string("dvdnav: ") + dvdnav_err_to_string(nav);
      break;
    }
    if (event == DVDNAV_BLOCK_OK || event == DVDNAV_NAV_PACKET) {
      // Blocks inside a title count for that title. Others count only until the first title block,
      // so menus shown after a title has played are not counted.
      if (currentTitle > 0) {
        ++trace.titleBlocks[currentTitle];
      } else if (trace.titleBlocks.empty()) {
        ++trace.blocksBeforeTitle;
      }
    } else if (event == DVDNAV_CELL_CHANGE) {
      int32_t title = 0;
      int32_t part = 0;
      dvdnav_current_title_info(nav, &title, &part);
      std::string cell;
      int nowTitle = 0;
      if (dvdnav_is_domain_vts(nav)) {
        cell = "title " + std::to_string(title) + " part " + std::to_string(part);
        nowTitle = title;
      } else if (dvdnav_is_domain_vtsm(nav)) {
        cell = "vtsm";
      } else if (dvdnav_is_domain_vmgm(nav)) {
        cell = "vmgm";
      } else {
        cell = "fp";
      }
      // A title ends when playback moves to a menu or to another title. Going from title 1 part 1
      // to part 2 changes the cell text but not the title, so it does not count.
      if (currentTitle > 0 && nowTitle != currentTitle) {
        ++titlesEnded;
      }
      currentTitle = nowTitle;
      // Several cells in a row can give the same text; only the first of such a run is kept.
      if (trace.cells.empty() || trace.cells.back() != cell) {
        trace.cells.push_back(cell);
      }
      if (titlesEnded >= maxTitles) {
        break;
      }
    } else if (event == DVDNAV_STILL_FRAME) {
      const bool menu = dvdnav_is_domain_vmgm(nav) || dvdnav_is_domain_vtsm(nav);
      pci_t* pci = dvdnav_get_current_nav_pci(nav);
      // A still inside a title would hold playback, and no viewer is there to end it, so it is
      // skipped. A still in a menu waits for a press instead.
      if (!menu) {
        dvdnav_still_skip(nav);
        continue;
      }
      // A negative value means not yet recorded, so later menus do not replace the first one's
      // button count.
      if (trace.firstMenuButtons < 0) {
        trace.firstMenuButtons = pci ? pci->hli.hl_gi.btn_ns : 0;
      }
      // With no press left, or no button data to press on, playback would stay on this menu. The
      // trace notes that and ends.
      if (pressed >= presses.size() || pci == nullptr) {
        trace.cells.push_back("still menu");
        break;
      }
      if (dvdnav_button_select_and_activate(nav, pci, presses[pressed++]) != DVDNAV_STATUS_OK) {
        trace.error = "button activation failed";
        break;
      }
    } else if (event == DVDNAV_WAIT) {
      // The library asks the player to play out its buffered data first. Nothing is buffered here,
      // so the wait is ended at once.
      dvdnav_wait_skip(nav);
    } else if (event == DVDNAV_STOP) {
      if (currentTitle > 0) {
        ++titlesEnded;
      }
      trace.cells.push_back("stop");
      break;
    }
  }
  dvdnav_close(nav);
  return trace;
}

}  // namespace ostrevane_test
