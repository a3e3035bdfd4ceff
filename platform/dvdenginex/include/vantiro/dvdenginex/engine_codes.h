#pragma once

#include <QString>

// The numbers that cross the burning engine's interface. Forms compare the
// plain integers of the events with these.
namespace vantiro::dvdenginex {

// Status argument of DVDEngineX::Progress.
namespace ProgressStatus {
constexpr int PreparingImage = 0;
constexpr int CachingImage = 1;
constexpr int CachingTrack = 2;
constexpr int Writing = 3;  // also: saving an ISO file
constexpr int ClosingTrack = 4;
constexpr int WritingLeadIn = 5;
constexpr int WritingLeadOut = 6;
constexpr int Unnamed = 7;
constexpr int UpdatingVolume = 8;
constexpr int Complete = 9;
constexpr int Cancelled = 10;
constexpr int Failed = 11;
}  // namespace ProgressStatus

// Every write ends with exactly one Progress event of one of these.
constexpr bool isFinalStatus(int status) {
  return status == ProgressStatus::Complete || status == ProgressStatus::Cancelled ||
         status == ProgressStatus::Failed;
}

// The loaded disc: DiscMediaInfo::MediaType. The rewritable kinds have the
// numbers the disc eraser pairs with its capability codes.
namespace MediaType {
constexpr long None = 0;
constexpr long DvdRom = 1;
constexpr long DvdRam = 2;
constexpr long DvdR = 3;
constexpr long DvdRw = 4;
constexpr long DvdPlusRw = 5;
constexpr long DvdPlusR = 6;
constexpr long CdRom = 7;
constexpr long CdR = 8;
constexpr long CdRw = 9;
constexpr long DvdPlusRDualLayer = 10;
constexpr long DvdRDualLayer = 11;
constexpr long HdDvdR = 12;
constexpr long BdRom = 13;
constexpr long BdR = 14;
constexpr long BdRe = 15;
}  // namespace MediaType

bool isCdMedia(long mediaType);
bool isRewritableMedia(long mediaType);
// The media names of the drive registry ("cd-r", "dvd+rw", ... "none") as MediaType.
long mediaTypeFromName(const QString& name);

// What a recorder can write: DiscDevice::SupportsDiscType codes.
namespace DiscType {
constexpr long CdR = 16;
constexpr long CdRw = 17;
constexpr long DvdR = 18;
constexpr long DvdRw = 19;
constexpr long DvdRDualLayer = 20;
constexpr long DvdPlusR = 21;
constexpr long DvdRam = 22;
constexpr long DvdPlusRw = 23;
constexpr long DvdPlusRDualLayer = 24;
constexpr long BdR = 26;
constexpr long BdRe = 27;
constexpr long HdDvdR = 28;
// Not a disc: the recorder's buffer-underrun protection, on which a write
// sets OptionalWriteFeature.
constexpr long OptionalWriteFeature = 57;
}  // namespace DiscType

// DiscMediaInfo::DiscStatus.
namespace DiscStatus {
constexpr long Blank = 0;
constexpr long Appendable = 1;
constexpr long Closed = 2;
}  // namespace DiscStatus

// DataDiscImage::WriteMode and AudioDiscImage::WriteMode.
namespace WriteMode {
constexpr long TrackAtOnce = 2;
constexpr long DiscAtOnceData = 248;
constexpr long DiscAtOnceAudio = 232;
}  // namespace WriteMode

// DataDiscImage::FileSystem bits.
namespace FileSystem {
constexpr long Iso9660 = 1;
constexpr long Joliet = 2;
constexpr long Udf = 4;
}  // namespace FileSystem

// EngineError::Kind.
namespace ErrorKind {
constexpr long Device = 1;
constexpr long OutputFile = 2;
constexpr long SourceFile = 3;
constexpr long Settings = 4;  // the writer refuses the settings or the disc
constexpr long System = 5;
}  // namespace ErrorKind

// Result argument of DVDEngineX::VerifyItem; every other value means matched.
namespace VerifyResult {
constexpr int SourceUnreadable = 0;
constexpr int DestinationUnreadable = 1;
constexpr int ContentsDiffer = 2;
constexpr int Matched = 3;
constexpr int SizesDiffer = 5;
}  // namespace VerifyResult

// Status argument of DVDEngineX::EraseProgress; an erase ends with Complete or Error.
namespace EraseStatus {
constexpr int Started = 0;
constexpr int Progress = 1;
constexpr int Complete = 2;
constexpr int Error = 3;
}  // namespace EraseStatus

constexpr bool isFinalEraseStatus(int status) {
  return status == EraseStatus::Complete || status == EraseStatus::Error;
}

constexpr long kDataBlockBytes = 2048;
constexpr long kAudioBlockBytes = 2352;
constexpr long kAudioBlocksPerSecond = 75;
constexpr long kAudioPregapBlocks = 150;  // the two-second pause before each track
constexpr long kMinimumTrackBlocks = 300;  // four seconds: the shortest track a CD allows
constexpr long kMaxAudioTracks = 99;        // tracks a CD can number

// Speeds are kB/s (1000 bytes); the "x" factor depends on the medium family.
double speedFactorFor(long mediaType, long speedKBps);

}  // namespace vantiro::dvdenginex
