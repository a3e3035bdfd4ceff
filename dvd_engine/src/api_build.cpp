// CTolvaringAPI::Build: the entry of the build driver.

#include "model.h"
#include "ostrevane/ostrevane.h"

using namespace ostrevane;

namespace {

// The build steps (stream analysis, VOB writing, IFO files) are not part of
// this library yet: a build is refused with an internal error rather than
// leaving an incomplete VIDEO_TS folder.
constexpr int32_t kErrBuildStepsMissing = kErrInternalLast;

}  // namespace

int32_t CTolvaringAPI::Build(DVDB_ProgressCallback callback) {
  (void)callback;
  if (!m_pSettings) {
    return kErrNoSettings;
  }
  return kErrBuildStepsMissing;
}
