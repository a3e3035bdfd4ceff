/*
 * Runs a table of folder and name pairs through joinPath: slashes where the two meet collapse to
 * one, an empty side adds none, and separators inside the name stay as they are.
 */
#include "vantiro/core/paths.h"

#include <gtest/gtest.h>

using vantiro::core::joinPath;

TEST(JoinPath, JoinsWithExactlyOneSeparator) {
  struct Case { const char* folder; const char* name; const char* joined; };
  const Case cases[] = {
      {"/tmp", "a.txt", "/tmp/a.txt"},
      {"/tmp/", "a.txt", "/tmp/a.txt"},
      {"/tmp//", "/a.txt", "/tmp/a.txt"},
      {"/", "a.txt", "/a.txt"},
      {"", "a.txt", "a.txt"},
      {"/tmp", "", "/tmp"},
      {"/tmp", "DVD/Video_Ts", "/tmp/DVD/Video_Ts"},
      {"/tmp", "a\\b.txt", "/tmp/a\\b.txt"},  // a backslash is part of the name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joinPath(c.folder, c.name), QString(c.joined)) << c.folder << " + " << c.name;
  }
}
