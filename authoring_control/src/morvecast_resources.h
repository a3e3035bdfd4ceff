#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The module's resources: its strings, version record and pictures.
namespace morvecast {

inline constexpr int IDS_MORVECAST = 1;           // the control's type name
inline constexpr int IDS_MORVECAST_PPG = 2;       // the property page's type name
inline constexpr int IDS_MORVECAST_PPG_CAPTION = 200;

QString loadString(int id);

// The version record. The file version is also the library's VERSION in
// the build; the internal name is kept as data only.
struct VersionInfo {
  const char* fileVersion;
  const char* productVersion;
  const char* fileDescription;
  const char* internalName;
  const char* originalFilename;
};
inline constexpr VersionInfo kVersionInfo{"4.5.0.1", "4.5.0.1", "Morvecast ActiveX Control", "morvecast.ocx",
                                          "morvecast.ocx"};

// Bitmap resource 1 (the toolbox picture) and icon 1 (shown in the about box).
QPixmap toolboxBitmap();
QIcon controlIcon();

}  // namespace morvecast
