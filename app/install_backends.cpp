/*
 * Sets the factories behind the three burning kits. Two get a lambda that makes a back end when
 * called, the StarBurnX one a factory object made here.
 */
#include "install_backends.h"

#include "vantiro/dvdenginex/burn_engine_backend.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"
#include "vantiro/foxburner/libburn_fox_burner.h"
#include "vantiro/starburnx/libburn_starburnx.h"

#include <memory>

namespace vantiro::app {

void installBackends() {
  dvdenginex::DVDEngineX::setBackendFactory([] { return dvdenginex::makeBurnEngineBackend(); });
  starburnx::setFactory(std::make_shared<starburnx::LibburnStarBurnX>());
  foxburner::FoxBurner::setFactory([](QObject* parent) { return foxburner::makeLibburnFoxBurner(parent); });
}

}  // namespace vantiro::app
