/*
 * Runs the video forms on a FakeVideoEdit, which factory() hands to each form, so that a test can
 * load a form, list files through dropFiles() and then read the calls the form made from the
 * fake's record.
 */
#pragma once

#include "form_fixture.h"
#include "vantiro/videoedit/fake_video_edit.h"
#include "vantiro/video/form_video2audio_converter.h"
#include "vantiro/video/form_video_converter.h"

namespace vantiro::video::testing {

using videoedit::FakeVideoEdit;

// The forms on the scripted control.
class FakeFormTest : public VideoFormTest {
 public:
  VideoEditFactory factory() override {
    return [](QWidget* parent) -> videoedit::VideoEdit* { return new FakeVideoEdit(parent); };
  }

  template <class Form>
  Form* load(const char* name) {
    auto* form = forms::forms().loadAs<Form>(name);
    form->show();
    return form;
  }
  FormVideoConverter* converter() { return load<FormVideoConverter>(FormVideoConverter::kFormName); }
  FormVideo2AudioConverter* audioConverter() {
    return load<FormVideo2AudioConverter>(FormVideo2AudioConverter::kFormName);
  }
  // The cast is unchecked; it holds because the factory above makes each control a FakeVideoEdit.
  static FakeVideoEdit& fake(VideoListForm* form) { return *static_cast<FakeVideoEdit*>(form->VideoEdit1); }

  // Lists files that exist (the names need not be real media for the fake).
  QStringList listFiles(VideoListForm* form, const QStringList& names, const QString& where = "in") {
    QStringList paths;
    for (const QString& name : names) paths.append(writeFile(QDir(folder(where)).filePath(name)));
    form->dropFiles(paths);
    return paths;
  }
  // The calls of one method, in order.
  static QVector<QVariantList> callsOf(const FakeVideoEdit& edit, const QString& method) {
    // Returns argument lists only; an empty result means the method was never called.
    QVector<QVariantList> calls;
    for (const auto& call : edit.calls) {
      if (call.method == method) calls.append(call.arguments);
    }
    return calls;
  }
};

}  // namespace vantiro::video::testing
