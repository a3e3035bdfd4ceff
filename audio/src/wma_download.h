#pragma once

namespace vantiro::audio {

// Opens the download page of the Windows Media components' installer, from
// the setting "WMADownloadAddress" (section Settings); only an http(s)
// address with a host is opened: the setting comes from a file the user can
// edit, and anything else (a local program, a script URL) is not followed.
void openWmaDownloadPage();

}  // namespace vantiro::audio
