#pragma once
// An information file built whole in memory: the title-set information
// (VTS_nn_0.IFO/.BUP) or the video-manager information (VIDEO_TS.IFO/.BUP).
// The image stays after writing: the video manager copies each title set's
// attributes and counts its size.

#include <cstdint>
#include <string>
#include <vector>

namespace ostrevane {

class CVobSource;
class CDVDSettings;
struct CDVDTitle;
struct TitleSources;

class CIfoImage {
 public:
  const std::vector<uint8_t>& Data() const { return m_data; }
  uint32_t Sectors() const { return static_cast<uint32_t>(m_data.size() / 2048); }
  void Free() { m_data = {}; }

  // The title set of title titleIndex + 1. menu is null when the title set has
  // no menu. 0, 1 when cancelled, or a negative error.
  int32_t WriteVtsIfo(const std::u16string& folder, const CDVDTitle& title, int titleIndex,
                      const CVobSource* menu, const CVobSource& movie);
  // The disc's video manager; mainMenu is null without a main menu, titles
  // and titleSets hold settings->titleCount entries.
  int32_t WriteVmgIfo(const std::u16string& folder, const CDVDSettings* settings, const CVobSource* mainMenu,
                      const TitleSources* titles, const CIfoImage* titleSets);

 private:
  std::vector<uint8_t> m_data;
};

}  // namespace ostrevane
