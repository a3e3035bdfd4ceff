// The catalogue of project kinds: every name in it is said once, so nothing
// the shell derives from it can disagree with another copy.
#include "vantiro/shell/project_kinds.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

using namespace vantiro::shell;

namespace {

// Adds a name, failing on a second sight of it.
void addOnce(QSet<QString>& seen, const char* name, const char* what) {
  if (!name) return;
  EXPECT_FALSE(seen.contains(name)) << what << " named twice: " << name;
  seen.insert(name);
}

}  // namespace

TEST(ProjectKinds, EachKeyFormCaptionAndPlaceIsNamedOnce) {
  QSet<QString> keys, forms, texts, captions;
  QSet<int> places;
  for (const ProjectKind& kind : projectKinds()) {
    SCOPED_TRACE(kind.chooser.caption ? kind.chooser.caption : "(no caption)");
    addOnce(keys, kind.key, "run-mode key");
    addOnce(keys, kind.storedAlias, "run-mode key");
    addOnce(forms, kind.form, "form");
    addOnce(texts, kind.chooser.text, "chooser item");
    addOnce(captions, kind.chooser.caption, "chooser caption");
    // A kind opens its own form or adapts the data disc project, never both.
    EXPECT_NE(kind.show.has_value(), kind.variant.has_value());
    EXPECT_EQ(kind.form != nullptr, kind.show.has_value());
    if (kind.show) {
      EXPECT_NE(kind.key, nullptr) << "a kind with a form of its own has a run mode";
      EXPECT_FALSE(places.contains(kind.unloadPosition)) << kind.form;
      places.insert(kind.unloadPosition);
      const QString menus = QString(kind.show->menus).remove(' ');
      EXPECT_EQ(menus.size(), qsizetype(std::size(kSwitchedMenuItems))) << kind.form;
      for (const QChar letter : menus) EXPECT_TRUE(QString("SHdE-").contains(letter)) << kind.form;
    } else {
      EXPECT_EQ(kind.unloadPosition, 0);
    }
  }
  // The windows a switch closes: the project forms among them, each once, in
  // the places the rows give.
  const QStringList unloaded = unloadedBySwitch();
  EXPECT_EQ(QSet<QString>(unloaded.begin(), unloaded.end()).size(), unloaded.size());
  for (const ProjectKind& kind : projectKinds()) {
    if (kind.form) {
      EXPECT_EQ(unloaded.indexOf(kind.form) + 1, kind.unloadPosition) << kind.form;
    }
  }
}

TEST(ProjectKinds, LookUpsFindTheOneRowOrNothing) {
  struct Case {
    const ProjectKind* found;
    const char* expectedCaption;  // nullptr: nothing found
  };
  const Case cases[] = {
      {kindOfKey("video_converter"), "Convert Video"},
      {kindOfKey("Video_Converter"), nullptr},  // keys are compared exactly
      {kindOfKey("welcome"), nullptr},          // only a stored alias
      {kindOfStoredRunMode("welcome"), "Data Disc"},
      {kindOfStoredRunMode(""), nullptr},
      {kindOfCaption("Video2Audio"), "Video2Audio"},
      {kindOfCaption("Video to Audio"), nullptr},  // an item text, not a caption
      {kindOfChooserText("Video to Audio"), "Video2Audio"},
      {kindOfChooserText("DVD Maker"), "Zurodi VOD Izeri"},
      {kindOfForm("FormDataDvdBurner"), "Data Disc"},
      {kindOfForm("FormFileBrowser"), nullptr},
      {&dataDiscKind(), "Data Disc"},
  };
  for (const Case& c : cases) {
    if (!c.expectedCaption) {
      EXPECT_EQ(c.found, nullptr);
      continue;
    }
    ASSERT_NE(c.found, nullptr) << c.expectedCaption;
    EXPECT_STREQ(c.found->chooser.caption, c.expectedCaption);
  }
  QStringList listed;
  for (const ProjectKind* kind : listedInChooser()) listed << kind->chooser.text;
  EXPECT_EQ(listed, QStringList({"Convert Video", "Video to Audio", "Convert Audio", "Audio to CD"}));
}
