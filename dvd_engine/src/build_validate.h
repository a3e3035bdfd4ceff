#pragma once
// The checks a model must pass before a build touches the output folder.

#include <cstdint>

namespace ostrevane {

class CDVDSettings;

// 0, or the first failing check's code with the error context naming the
// folder or title concerned.
int32_t Validate(const CDVDSettings& settings);

}  // namespace ostrevane
