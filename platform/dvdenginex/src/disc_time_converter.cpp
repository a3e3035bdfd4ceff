/*
 * Splits a count of audio blocks into whole minutes and remaining seconds, dropping any fraction
 * of a second.
 */
#include "vantiro/dvdenginex/disc_time_converter.h"

#include "vantiro/dvdenginex/engine_codes.h"

namespace vantiro::dvdenginex {

long DiscTimeConverter::Minutes() const { return blocks_ / kAudioBlocksPerSecond / 60; }

long DiscTimeConverter::Seconds() const { return blocks_ / kAudioBlocksPerSecond % 60; }

}  // namespace vantiro::dvdenginex
