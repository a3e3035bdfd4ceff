/*
 * Keeps one process-wide hook that SetNotifier replaces and Notify reads; without a notifier the
 * text goes to standard error as UTF-8.
 */
#include "notifier.h"

#include <cstdio>
#include <string>

#include "ostrevane/ostrevane.h"
#include "utf16.h"

namespace ostrevane {
namespace {

struct NotifierHook {
  DVDB_Notifier notifier = nullptr;
  void* context = nullptr;
};

NotifierHook& TheHook() {
  static NotifierHook hook;
  return hook;
}

}  // namespace

void Notify(std::u16string_view text) {
  const NotifierHook& hook = TheHook();
  if (hook.notifier != nullptr) {
    // A string view need not end in a null character, and the callback receives only a pointer
    // without a length.
    const std::u16string terminated(text);
    hook.notifier(terminated.c_str(), hook.context);
    return;
  }
  const std::string bytes = ToUtf8(text);
  std::fprintf(stderr, "ostrevane: %s\n", bytes.c_str());
}

}  // namespace ostrevane

void CTolvaringAPI::SetNotifier(DVDB_Notifier notifier, void* context) {
  ostrevane::TheHook() = {notifier, notifier ? context : nullptr};
}
