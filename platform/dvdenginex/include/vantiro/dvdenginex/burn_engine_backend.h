#pragma once

#include "vantiro/dvdenginex/engine_backend.h"

#include <functional>
#include <memory>

// The real back end of the burning engine: the drives of the drive registry
// through libburn (platform/burndrive), images made by platform/mastering and
// streamed into the write, with no image file in between.
namespace vantiro::dvdenginex {

struct BurnBackendHooks {
  // Runs on the job's thread after a data write, before its files are read
  // back for AutoVerify (tests change the medium or the sources here).
  std::function<void()> beforeVerify;
  // Runs on the job's thread once an audio write onto a virtual recorder has
  // put its first sectors down (tests act in the middle of a write here).
  std::function<void()> whileWriting;
  // Runs on the job's thread once an image file to be written has been opened
  // and measured, before its first block is read (tests change the file here).
  std::function<void(const QString& path)> imageOpened;
};

std::unique_ptr<EngineBackend> makeBurnEngineBackend(BurnBackendHooks hooks = {});

}  // namespace vantiro::dvdenginex
