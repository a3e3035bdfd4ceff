#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

extern "C" {
#include <libavutil/log.h>
}

namespace vantiro::nctaudiofile {

// A path as libav's file protocol takes it: with "file:" in front, a name
// with a colon or one that starts like another protocol stays a plain file.
inline QByteArray fileUrl(const QString& path) { return "file:" + QFile::encodeName(path); }

// libav prints only what is wrong, not its progress chatter.
inline void quietLibav() {
  if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
}

}  // namespace vantiro::nctaudiofile
