#pragma once

#include <QString>
#include <QStringList>

namespace vantiro::video::dvdwork {

// What a DVD job may remove from its work folder. Before it writes anything
// the job records the names it is about to create in a marker file there;
// the clean-up removes only those (files, the DVD-Video files inside recorded
// folders, recorded folders once empty), then the marker. A job that was
// killed leaves its marker, so the next job clears its leftovers. Nothing
// the job did not record is ever touched.
inline constexpr char kMarkerName[] = ".vantiro-dvd-job";

// The names recorded in the folder's marker (relative, '/'-separated).
QStringList recorded(const QString& folder);
// True when `names` exist in the folder that no job of ours recorded.
bool holdsUnrecorded(const QString& folder, const QStringList& names);
// Adds `names` to the marker. False when it cannot be written.
bool record(const QString& folder, const QStringList& names);
// Removes what the marker records, then the marker.
void cleanUp(const QString& folder);

}  // namespace vantiro::video::dvdwork
