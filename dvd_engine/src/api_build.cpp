// CTolvaringAPI::Build: the entry of the build driver.

#include "build_context.h"
#include "model.h"
#include "ostrevane/ostrevane.h"

using namespace ostrevane;

int32_t CTolvaringAPI::Build(DVDB_ProgressCallback callback) {
  // The context lives for this call only and frees every source and image of
  // the build, whatever the outcome; the steps reach it as the current build.
  CDVDBuilder builder(m_pSettings);
  CurrentBuildScope current(builder);
  return builder.RunBuild(callback);
}
