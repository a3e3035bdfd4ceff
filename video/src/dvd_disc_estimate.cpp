#include "dvd_disc_estimate.h"

#include <cmath>

namespace vantiro::video {

namespace {

constexpr double kBlockBytes = 2048.0;
// Pack, stream and navigation headers over the streams' own bits: about
// 2.5 % in the converted and authored streams. More would refuse DVDs that
// fit: at the NTSC rates the time limit alone nearly fills a DVD-R.
constexpr double kHeaderShare = 1.03;
// The information files, their backups and the ISO 9660 and UDF structures
// of the disc, in blocks.
constexpr qint64 kAuthoringBlocks = 512;

}  // namespace

qint64 estimatedDvdBlocks(double seconds, qint64 videoBitRate, qint64 audioBitRate) {
  if (!(seconds > 0.0)) return kAuthoringBlocks;
  const double streamBytes = static_cast<double>(videoBitRate + audioBitRate) / 8.0 * seconds * kHeaderShare;
  return static_cast<qint64>(std::ceil(streamBytes / kBlockBytes)) + kAuthoringBlocks;
}

}  // namespace vantiro::video
