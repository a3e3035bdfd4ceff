#pragma once
// Result codes of the authoring engine, each defined here once. 0 is success
// and 1 a build cancelled by the progress callback; everything negative is a
// failure whose text CTolvaringAPI::GetErrText gives. The internal codes come
// from consistency checks of the build steps and share one text.

#include <cstdint>

namespace ostrevane {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kCancelled = 1;

// General
inline constexpr int32_t kErrNullPointer = -1;
inline constexpr int32_t kErrInvalidParameter = -2;
inline constexpr int32_t kErrOutOfMemory = -3;

// Internal consistency checks: every code from -1001 to -1040 shares one text.
inline constexpr int32_t kInternalRangeFirst = -1040;
inline constexpr int32_t kInternalRangeLast = -1001;

inline constexpr int32_t kErrUnknownCommandSet = -1003;  // a navigation command of no known set
inline constexpr int32_t kErrNoCommandOutput = -1004;    // a navigation command without its 8 bytes
inline constexpr int32_t kErrButtonMask = -1005;         // a menu's buttons could not be drawn
// A menu's subpicture packs could not be made (or are not whole packs), or a
// program chain would have more than 99 programs.
inline constexpr int32_t kErrPacksOrPrograms = -1006;
inline constexpr int32_t kErrSpuNoMap = -1007;
inline constexpr int32_t kErrSpuMapSize = -1008;        // BuildSpuPacks: width 1..719, height 1..575
inline constexpr int32_t kErrRleNoMap = -1009;
inline constexpr int32_t kErrRleMapSize = -1010;
inline constexpr int32_t kErrRleLineFull = -1011;       // a coded line would reach 1440 bits
inline constexpr int32_t kErrRleTooManyBits = -1012;
inline constexpr int32_t kErrSpuNullArgument = -1013;
inline constexpr int32_t kErrSpuSize = -1014;           // width, height, or the unit's size limit
inline constexpr int32_t kErrPacketizeNoSpu = -1015;
inline constexpr int32_t kErrPacketizeEmptySpu = -1016;
inline constexpr int32_t kErrTicksNoOutput = -1018;
inline constexpr int32_t kErrTicksNegative = -1019;     // negative or not a number
inline constexpr int32_t kErrVideoAttrMissing = -1020;
inline constexpr int32_t kErrAudioAttrMissing = -1021;
inline constexpr int32_t kErrBcdNoOutput = -1022;
inline constexpr int32_t kErrBcdTime = -1023;           // seconds out of range or an unknown frame rate
inline constexpr int32_t kErrPackMissing = -1037;
inline constexpr int32_t kErrPesMissing = -1039;
inline constexpr int32_t kErrPesPayloadLength = -1040;

// Results of the subpicture steps that never reach a caller: the VOB writer
// turns them into kErrButtonMask.
inline constexpr int32_t kErrMaskMapAlloc = -9;
inline constexpr int32_t kErrMaskBitmap = -701;  // unreadable, not 24-bit, or not its stored size

// Model and arguments
inline constexpr int32_t kErrNoTitle = -2001;
inline constexpr int32_t kErrNoMenuButton = -2002;
inline constexpr int32_t kErrMenuVideoMissing = -2003;
inline constexpr int32_t kErrMovieMissing = -2004;
inline constexpr int32_t kErrInvalidPaletteNumber = -2005;
inline constexpr int32_t kErrInvalidChapterStartTime = -2006;
inline constexpr int32_t kErrInvalidChapterCount = -2008;
inline constexpr int32_t kErrChapterTooShort = -2009;
inline constexpr int32_t kErrTooManyTitles = -2010;
inline constexpr int32_t kErrInvalidTitleNumber = -2011;
inline constexpr int32_t kErrInvalidButtonPosition = -2012;
inline constexpr int32_t kErrInvalidButtonIndex = -2013;
inline constexpr int32_t kErrMaskLoadFailed = -2014;
inline constexpr int32_t kErrMaskNot24Bpp = -2015;
inline constexpr int32_t kErrMaskTooLarge = -2016;
inline constexpr int32_t kErrInvalidMenuId = -2018;
inline constexpr int32_t kErrChapterBeyondMovie = -2019;
inline constexpr int32_t kErrMovieNotSet = -2020;
inline constexpr int32_t kErrTooManyChapters = -2021;
inline constexpr int32_t kErrOutputDirMissing = -2022;
inline constexpr int32_t kErrFirstChapterNotZero = -2023;
inline constexpr int32_t kErrInvalidChapterNumber = -2024;
inline constexpr int32_t kErrInvalidColorIndex = -2025;
inline constexpr int32_t kErrInvalidPixelIndex = -2026;
inline constexpr int32_t kErrInvalidButtonState = -2027;
inline constexpr int32_t kErrInvalidContrast = -2028;
inline constexpr int32_t kErrBufferTooSmall = -2029;  // GetButton: mask path does not fit

// Settings
inline constexpr int32_t kErrNoSettings = -3001;

// Files and streams
inline constexpr int32_t kErrDeleteFailed = -4001;
inline constexpr int32_t kErrDirectoryMissing = -4002;
inline constexpr int32_t kErrFileMissing = -4003;
inline constexpr int32_t kErrOpenFailed = -4004;
inline constexpr int32_t kErrCreateFailed = -4005;
inline constexpr int32_t kErrReadFailed = -4006;
inline constexpr int32_t kErrWriteFailed = -4007;
inline constexpr int32_t kErrSeekFailed = -4008;
inline constexpr int32_t kErrInvalidFileName = -4009;
inline constexpr int32_t kErrBadMpegSize = -4010;
inline constexpr int32_t kErrBadMpegStream = -4011;
inline constexpr int32_t kErrBadMpegCells = -4012;
inline constexpr int32_t kErrMenuTooLarge = -4013;
inline constexpr int32_t kErrMpegTooLarge = -4014;
inline constexpr int32_t kErrBadResolution = -4015;
inline constexpr int32_t kErrBadAspect = -4016;
inline constexpr int32_t kErrFpsMismatch = -4017;
inline constexpr int32_t kErrBadFps = -4018;

}  // namespace ostrevane
