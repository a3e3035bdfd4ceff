/*
 * Translates what the drive layer reports into the engine's own codes and records. The functions
 * keep no state, so the backend can call them from its worker thread as well as from its caller's.
 * A medium's profile is mapped first, and the result decides whether the rest of the medium's
 * state is filled in. Failures take a separate path, ending in the error record passed to the
 * event handlers.
 */
#include "burn_codes.h"

#include "vantiro/dvdenginex/engine_codes.h"

namespace vantiro::dvdenginex {

using namespace burndrive;

// Profiles that differ only in recording mode share one code, such as the two DVD-RW ones. An
// unlisted profile gives None, which mediumStateOf takes as no usable medium.
long mediaTypeOfProfile(int profile) {
  switch (profile) {
    case Profile::CdRom: return MediaType::CdRom;
    case Profile::CdR: return MediaType::CdR;
    case Profile::CdRw: return MediaType::CdRw;
    case Profile::DvdRom: return MediaType::DvdRom;
    case Profile::DvdR: return MediaType::DvdR;
    case Profile::DvdRam: return MediaType::DvdRam;
    case Profile::DvdRwOverwrite:
    case Profile::DvdRw: return MediaType::DvdRw;
    case Profile::DvdRDualLayer:
    case Profile::DvdRDualLayerJump: return MediaType::DvdRDualLayer;
    case Profile::DvdPlusRw: return MediaType::DvdPlusRw;
    case Profile::DvdPlusR: return MediaType::DvdPlusR;
    case Profile::DvdPlusRDualLayer: return MediaType::DvdPlusRDualLayer;
    case Profile::BdRom: return MediaType::BdRom;
    case Profile::BdR: return MediaType::BdR;
    case Profile::BdRe: return MediaType::BdRe;
    case Profile::HdDvdR: return MediaType::HdDvdR;
    default: return MediaType::None;
  }
}

QList<long> discTypesOf(const DriveCapabilities& caps) {
  QList<long> types;
  // Several profiles can map to one code: a drive listing both DvdRw and DvdRwOverwrite gets a
  // single DvdRw entry, placed where the first of them stood.
  const auto add = [&](long code) {
    if (!types.contains(code)) types.append(code);
  };
  for (int profile : caps.writableProfiles) {
    switch (profile) {
      case Profile::CdR: add(DiscType::CdR); break;
      case Profile::CdRw: add(DiscType::CdRw); break;
      case Profile::DvdR: add(DiscType::DvdR); break;
      case Profile::DvdRwOverwrite:
      case Profile::DvdRw: add(DiscType::DvdRw); break;
      case Profile::DvdRDualLayer:
      case Profile::DvdRDualLayerJump: add(DiscType::DvdRDualLayer); break;
      case Profile::DvdPlusR: add(DiscType::DvdPlusR); break;
      case Profile::DvdRam: add(DiscType::DvdRam); break;
      case Profile::DvdPlusRw: add(DiscType::DvdPlusRw); break;
      case Profile::DvdPlusRDualLayer: add(DiscType::DvdPlusRDualLayer); break;
      case Profile::BdR: add(DiscType::BdR); break;
      case Profile::BdRe: add(DiscType::BdRe); break;
      case Profile::HdDvdR: add(DiscType::HdDvdR); break;
      default: break;
    }
  }
  // This code describes the drive, not a disc, yet travels in the same list, so readers of the
  // list must not take every entry for a medium.
  if (caps.underrunProtection) add(DiscType::OptionalWriteFeature);
  return types;
}

MediumState mediumStateOf(const MediumInfo& medium) {
  MediumState state;
  state.info.MediaType = mediaTypeOfProfile(medium.profile);
  // Everything but the media type keeps its default here, so no free space or speeds are reported.
  if (state.info.MediaType == MediaType::None) return state;
  state.info.IsWritable = medium.isWritable();
  state.info.IsRewritable = isErasableProfile(medium.profile);
  switch (medium.state) {
    case DiscState::Appendable: state.info.DiscStatus = DiscStatus::Appendable; break;
    case DiscState::Closed: state.info.DiscStatus = DiscStatus::Closed; break;
    // Blank and any state not named above end up here.
    default: state.info.DiscStatus = DiscStatus::Blank; break;
  }
  state.freeDataBlocks = static_cast<long>(medium.freeBlocks);
  // A CD sector holds one audio block; audio goes only on a blank CD.
  state.freeAudioBlocks =
      isCdProfile(medium.profile) && medium.state == DiscState::Blank ? static_cast<long>(medium.freeBlocks) : 0;
  for (int speed : medium.writeSpeeds) state.writeSpeeds.append(speed);
  return state;
}

// The message is set at the top level and repeated in the one sub-record that matches Kind; the
// other sub-record stays empty.
EngineError engineErrorOf(const BurnFailure& failure, const QString& drive) {
  EngineError error;
  error.Message = failure.message;
  switch (failure.kind) {
    case BurnFailure::Kind::Device:
      error.Kind = ErrorKind::Device;
      error.DeviceError.Code = failure.code;
      error.DeviceError.ErrorText = failure.message;
      error.DeviceError.DetailText = drive;
      error.DeviceError.ExtraText = QStringLiteral("libburn");
      break;
    case BurnFailure::Kind::Source:
      error.Kind = ErrorKind::SourceFile;
      error.FileError.Message = failure.message;
      error.FileError.FilePath = failure.path;
      break;
    case BurnFailure::Kind::Output:
      error.Kind = ErrorKind::OutputFile;
      error.FileError.Message = failure.message;
      error.FileError.FilePath = failure.path;
      break;
    // Only Message is filled here. Writes handle Cancelled before calling this, while startErase
    // passes on just DeviceError and so copies the message into an empty ErrorText itself.
    default:
      error.Kind = ErrorKind::Settings;
      break;
  }
  return error;
}

}  // namespace vantiro::dvdenginex
