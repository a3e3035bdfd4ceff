/*
 * Checks the form registry behind forms(): loading by name, refusing, nesting and finishing an
 * unload, and the effect on MDI frames and modal dialogs. A probe form counts the handler calls it
 * receives, and its flags, set by a test beforehand, steer how those handlers answer. The registry
 * is shared by the tests, so the fixture resets it and registers the names again before each one.
 * Unloading takes a form out of the registry at once but deletes it later, so tests that look for
 * the deletion flush deferred deletes first.
 */
#include "vantiro/forms/form_runtime.h"
#include "vantiro/forms/form_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

using namespace vantiro::forms;

namespace {

// A form that counts its handlers and refuses or nests unloads on request.
class ProbeForm : public FormWidget {
 public:
  int initialized = 0, loads = 0, queries = 0, unloads = 0;
  bool refuseQuery = false, refuseUnload = false, nestUnload = false;
  // Starts true so that a false afterwards can only come from the nested unload call.
  bool nestedResult = true;
  UnloadMode lastMode = UnloadMode::Owner;
  QTimer* timer = nullptr;

 protected:
  void onInitialize() override { ++initialized; }
  void onLoad() override {
    ++loads;
    // Owned by the form, so it dies with it; a test that looks at it after an unload must do so
    // before the deletes are flushed.
    timer = new QTimer(this);
    timer->start(1000);
  }
  void onQueryUnload(bool& cancel, UnloadMode mode) override {
    ++queries;
    lastMode = mode;
    cancel = refuseQuery;
  }
  void onUnload(bool& cancel) override {
    ++unloads;
    if (nestUnload) nestedResult = forms().unload(this);
    cancel = refuseUnload;
  }
};

// No event loop runs between a test's statements, so deferred deletes wait until they are sent
// here; the null receiver means those of every object.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class FormRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms().reset();
    forms().registerForm("Probe", [] { return new ProbeForm; });
    forms().registerForm("Other", [] { return new ProbeForm; });
  }
  void TearDown() override {
    for (Form* f : forms().loadedForms()) delete f->widget();
    flushDeletes();
    forms().reset();
  }
};

}  // namespace

TEST_F(FormRuntimeTest, LoadsOnceAndRemembersTheOrder) {
  EXPECT_EQ(forms().find("Probe"), nullptr);
  // Loaded in the reverse of registration order, so the list expected below can only match load
  // order.
  auto* other = forms().loadAs<ProbeForm>("Other");
  auto* probe = forms().loadAs<ProbeForm>("Probe");
  ASSERT_TRUE(probe && other);
  EXPECT_EQ(forms().load("Probe"), probe);
  EXPECT_EQ(probe->initialized, 1);
  EXPECT_EQ(probe->loads, 1);
  EXPECT_EQ(probe->formName(), "Probe");
  EXPECT_EQ(forms().loadedForms(), (QList<Form*>{other, probe}));
  EXPECT_EQ(forms().load("Unknown"), nullptr);
}

TEST_F(FormRuntimeTest, RefusedUnloadKeepsTheFormLoaded) {
  auto* probe = forms().loadAs<ProbeForm>("Probe");
  probe->refuseQuery = true;
  EXPECT_FALSE(forms().unload(probe));
  EXPECT_EQ(probe->unloads, 0);  // a refused query ends the unload before the Unload handler
  probe->refuseQuery = false;
  probe->refuseUnload = true;
  EXPECT_FALSE(forms().unload(probe));
  // Both attempts asked the query handler: the first stopped there, the second went on to the
  // Unload handler and was refused by it.
  EXPECT_EQ(probe->queries, 2);
  EXPECT_EQ(forms().find("Probe"), probe);
  EXPECT_TRUE(probe->timer->isActive());
  EXPECT_FALSE(probe->isUnloading());
}

TEST_F(FormRuntimeTest, UnloadStopsTimersHidesAndDeletesLaterWithoutReloading) {
  auto* probe = forms().loadAs<ProbeForm>("Probe");
  probe->show();
  QPointer<QWidget> guard(probe);
  QPointer<QTimer> timer(probe->timer);

  EXPECT_TRUE(forms().unload(probe));
  EXPECT_EQ(probe->lastMode, UnloadMode::Code);
  ASSERT_FALSE(guard.isNull());  // still alive: its caller may be running inside it
  EXPECT_FALSE(probe->isVisible());
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(probe->isUnloaded());
  EXPECT_EQ(forms().find("Probe"), nullptr);
  EXPECT_TRUE(forms().loadedForms().isEmpty());
  EXPECT_TRUE(forms().unload(probe));  // unloading an unloaded form does nothing
  EXPECT_EQ(probe->unloads, 1);

  flushDeletes();
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(forms().find("Probe"), nullptr);

  auto* again = forms().loadAs<ProbeForm>("Probe");  // only an explicit load brings it back
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->loads, 1);
}

TEST_F(FormRuntimeTest, NestedUnloadReturnsAtOnce) {
  auto* probe = forms().loadAs<ProbeForm>("Probe");
  probe->nestUnload = true;
  EXPECT_TRUE(forms().unload(probe));
  EXPECT_FALSE(probe->nestedResult);
  EXPECT_EQ(probe->queries, 1);
  EXPECT_EQ(probe->unloads, 1);
}

TEST_F(FormRuntimeTest, MdiChildGoesWithItsFrameAndItsCloseBoxAsksTheForm) {
  QMdiArea area;
  area.resize(400, 300);
  area.show();
  auto* probe = forms().loadAs<ProbeForm>("Probe");
  QMdiSubWindow* frame = area.addSubWindow(probe);
  frame->show();
  QPointer<QMdiSubWindow> frameGuard(frame);

  probe->refuseQuery = true;
  frame->close();
  EXPECT_EQ(probe->lastMode, UnloadMode::ControlMenu);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(forms().find("Probe"), probe);

  probe->refuseQuery = false;
  frame->close();
  // An accepted close leaves the deletion pending, so the guard is checked only after the flush.
  flushDeletes();
  EXPECT_TRUE(frameGuard.isNull());
  EXPECT_TRUE(area.subWindowList().isEmpty());
  EXPECT_EQ(forms().find("Probe"), nullptr);
}

TEST_F(FormRuntimeTest, UnloadEndsTheModalShowOfADialog) {
  forms().registerForm("Dialog", [] { return new FormDialog; });
  auto* dialog = forms().loadAs<FormDialog>("Dialog");
  // Queued before showModal, which blocks in its own event loop; the timer fires inside that loop,
  // and the test gets past the call only if the unload ends it.
  QTimer::singleShot(0, [dialog] { forms().unload(dialog); });
  dialog->showModal();
  EXPECT_EQ(forms().find("Dialog"), nullptr);
  EXPECT_FALSE(dialog->isVisible());
}
