#pragma once

namespace vantiro::app {

// Puts the real back ends behind the outside kits' interfaces: the burning
// engine runs on libburn and the mastering library.
void installBackends();

}  // namespace vantiro::app
