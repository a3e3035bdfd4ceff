#include "install_backends.h"

#include "vantiro/dvdenginex/burn_engine_backend.h"
#include "vantiro/dvdenginex/dvd_engine_x.h"

namespace vantiro::app {

void installBackends() {
  dvdenginex::DVDEngineX::setBackendFactory([] { return dvdenginex::makeBurnEngineBackend(); });
}

}  // namespace vantiro::app
