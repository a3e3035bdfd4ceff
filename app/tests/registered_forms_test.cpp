#include "register_forms.h"

#include "vantiro/forms/form_runtime.h"
#include "vantiro/shell/fake_shell_api.h"
#include "vantiro/shell/project_kinds.h"

#include <gtest/gtest.h>

// Every project the chooser, the menus and the stored run mode can open has a
// window of its own in the program; none is left without one.
TEST(RegisteredForms, EveryProjectKindOpensARegisteredWindow) {
  vantiro::forms::FormRuntime runtime;
  vantiro::shell::FakeShellApi shell;
  vantiro::app::registerForms(runtime, shell);
  for (const vantiro::shell::ProjectKind& kind : vantiro::shell::projectKinds()) {
    if (!kind.form) continue;
    EXPECT_TRUE(runtime.isRegistered(QString::fromLatin1(kind.form))) << kind.form;
  }
}
