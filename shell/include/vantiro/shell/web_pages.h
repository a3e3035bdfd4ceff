#pragma once

namespace vantiro::shell {

// Addresses of the web pages the program opens in the desktop's browser.
inline constexpr const char* kFaqPage = "https://www.vantiro.example/faq";
inline constexpr const char* kSupportPage = "https://www.vantiro.example/support";
// The maker's page about turning videos into a DVD ("More Info" of "DVD Maker").
inline constexpr const char* kDvdMakerPage = "https://www.vantiro.example/convert-video-to-dvd";
// The maker's home page and its page on burning without administrator rights
// (the no-drive notice).
inline constexpr const char* kWebsitePage = "https://www.vantiro.example/";
inline constexpr const char* kBurnRightsPage = "https://www.vantiro.example/support/burn-without-administrator-rights";
// The encyclopedia whose articles are the chooser's reference pages; the
// chooser adds an article's path ("/wiki/ISO_9660").
inline constexpr const char* kEncyclopediaServer = "https://en.wikipedia.org";
// The codec download pages of the video projects' codec help.
inline constexpr const char* kQuickTimeCodecPage = "https://www.vantiro.example/codecs/quicktime";
inline constexpr const char* kDivXCodecPage = "https://www.vantiro.example/codecs/divx";
inline constexpr const char* kFlashCodecPage = "https://www.vantiro.example/codecs/flash";

}  // namespace vantiro::shell
