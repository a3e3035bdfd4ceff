#pragma once

#include "vantiro/burndrive/burn_drive.h"
#include "vantiro/dvdenginex/engine_backend.h"

#include <QList>

// How the drive layer's terms become the engine's numbers.
namespace vantiro::dvdenginex {

long mediaTypeOfProfile(int profile);
// DiscType codes of the profiles a drive writes, plus OptionalWriteFeature
// when it has underrun protection.
QList<long> discTypesOf(const burndrive::DriveCapabilities& caps);
MediumState mediumStateOf(const burndrive::MediumInfo& medium);
EngineError engineErrorOf(const burndrive::BurnFailure& failure, const QString& drive);

}  // namespace vantiro::dvdenginex
