#pragma once

namespace vantiro::dvdenginex {

// The disc in a drive at the last DiscDevice::RefreshDisc.
struct DiscMediaInfo {
  long MediaType = 0;  // MediaType; 0 = no disc
  bool IsWritable = false;
  bool IsRewritable = false;
  long DiscStatus = 0;  // DiscStatus: 0 blank, 1 appendable, 2 closed
};

}  // namespace vantiro::dvdenginex
