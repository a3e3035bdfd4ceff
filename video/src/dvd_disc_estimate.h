#pragma once

#include <QtGlobal>

namespace vantiro::video {

// An upper estimate of the 2048-byte blocks a DVD of `seconds` of video
// takes on the disc, made before any of it is converted: the stream at the
// preset's picture and sound rates with its pack and navigation headers, and
// the authoring's information files and the disc's file systems.
qint64 estimatedDvdBlocks(double seconds, qint64 videoBitRate, qint64 audioBitRate);

}  // namespace vantiro::video
