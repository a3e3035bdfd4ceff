// Registers or unregisters in-process servers in the per-user component
// registry: vantiro-regsvr [-u] library.so...
// Exit code 0 when every library answered success.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vantiro/automation/server_exports.h"

namespace {

// The codes tell the failures apart: 3 when the library does not load, 4 when it lacks the entry
// point, 5 when the entry point answers failure.
int run(const char* library, bool unregister) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "vantiro-regsvr: cannot load %s: %s\n", library, dlerror());
    return 3;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto call = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, entry));
  if (!call) {
    std::fprintf(stderr, "vantiro-regsvr: %s has no %s\n", library, entry);
    dlclose(handle);
    return 4;
  }
  const vantiro::automation::HRESULT hr = call();
  // hr is a plain number and entry a string of this program, so both can still be used once the
  // library is closed.
  dlclose(handle);
  if (vantiro::automation::failed(hr)) {
    std::fprintf(stderr, "vantiro-regsvr: %s in %s failed: 0x%08X\n", entry, library, static_cast<unsigned>(hr));
    return 5;
  }
  std::printf("%s in %s succeeded.\n", entry, library);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::vector<const char*> libraries;
  for (int i = 1; i < argc; ++i) {
    // The switch may stand anywhere and applies to all libraries, including those named before it.
    if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "--unregister") == 0)
      unregister = true;
    else
      libraries.push_back(argv[i]);
  }
  if (libraries.empty()) {
    std::fprintf(stderr, "usage: vantiro-regsvr [-u] library.so...\n");
    return 2;
  }
  int result = 0;
  for (const char* library : libraries) {
    // A bare name would be looked up along the library path instead.
    const std::string path = std::strchr(library, '/') ? library : std::string("./") + library;
    // A failure does not stop the remaining libraries, and a later success does not hide it. The
    // last failing code wins: 3, 0, 5 gives 5.
    if (const int code = run(path.c_str(), unregister); code != 0) result = code;
  }
  return result;
}
