#pragma once
// The build context of one build: the model being built (not owned), every
// source, every information image and the progress callback. It frees them
// all when it is destroyed, whatever the outcome.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "build_progress.h"
#include "ifo_image.h"
#include "model.h"
#include "ostrevane/ostrevane.h"

namespace ostrevane {

class CVobSource;

// The sources of one title: its menu's (none when it has no menu) and its movie's.
struct TitleSources {
  std::unique_ptr<CVobSource> menu;
  std::unique_ptr<CVobSource> movie;

  TitleSources();
  ~TitleSources();
  TitleSources(TitleSources&&) noexcept;
  TitleSources& operator=(TitleSources&&) noexcept;
};

class CDVDBuilder final : public BuildProgressTarget {
 public:
  explicit CDVDBuilder(const CDVDSettings* settings);
  ~CDVDBuilder() override;
  CDVDBuilder(const CDVDBuilder&) = delete;
  CDVDBuilder& operator=(const CDVDBuilder&) = delete;

  // Validation, the output folder's clean-up and BuildAll: 0, 1 or an error.
  int32_t RunBuild(DVDB_ProgressCallback callback);
  // Every step in order: 0, 1 when cancelled, or the first step's error.
  int32_t BuildAll();

  int ReportProgress(int phase, double stepPercent, int titleIndex) override;
  const std::u16string& Message() const { return m_message; }

 private:
  void FreeAll();

  const CDVDSettings* m_settings;
  std::unique_ptr<CVobSource> m_mainMenu;
  std::array<TitleSources, kMaxTitles> m_titles;
  std::array<CIfoImage, kMaxTitles> m_titleSetImages;
  CIfoImage m_managerImage;
  std::u16string m_message;
  DVDB_ProgressCallback m_callback = nullptr;
};

}  // namespace ostrevane
