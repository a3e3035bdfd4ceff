#pragma once
// A fresh engine object with a few real files to point it at.

#include <gtest/gtest.h>

#include <string>

#include "ostrevane/ostrevane.h"
#include "test_support.h"

namespace ostrevane_test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = FreshTestDir();
    movie = dir / "movie.mpg";
    menuVideo = dir / "menu.mpg";
    WriteBytes(movie, std::vector<uint8_t>(2048, 0));
    WriteBytes(menuVideo, std::vector<uint8_t>(2048, 0));
    missing = dir / "missing.mpg";
  }

  // The error text as the caller reads it, without the "Error code" line.
  static std::u16string ErrorText(int32_t code) {
    char16_t buffer[1024];
    EXPECT_EQ(CTolvaringAPI::GetErrText(code, buffer, 1024), 0);
    const std::u16string text(buffer);
    return text.substr(text.find(u'\n') + 1);
  }

  int32_t AddTitles(int count) {
    int32_t last = 0;
    for (int i = 0; i < count; ++i) {
      last = engine.AddTitle(U16(movie).c_str(), 1, nullptr);
    }
    return last;
  }

  CTolvaringAPI engine;
  fs::path dir;
  fs::path movie;
  fs::path menuVideo;
  fs::path missing;
};

}  // namespace ostrevane_test
