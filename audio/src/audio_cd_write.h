#pragma once

// What the audio CD burner and the audio CD copier share of a disc write:
// the speed list, the checks of the loaded disc, the write options, the
// engine's progress, warning and error events, and the steps after a job.
#include <QString>

#include <cstdint>

class QComboBox;

namespace vantiro::dvdenginex {
class AudioDiscImage;
class DiscDevice;
struct EngineError;
struct FileProblemInfo;
}  // namespace vantiro::dvdenginex

namespace vantiro::shell {
class ShellApi;
}

namespace vantiro::audio {

inline constexpr const char* kAudioStatusDialog = "BurnStatusDialogVideo";
inline constexpr std::uint32_t kCapacityGreen = 0xC000;
inline constexpr std::uint32_t kCapacityRed = 0xFF;

// The write speeds of the loaded disc, fastest first ("40.0x", item data =
// the speed value), or "MAX" (0) when the recorder lists none.
void fillWriteSpeeds(QComboBox& list, dvdenginex::DiscDevice* device);

// A blank, writable disc is loaded; else the message, and false.
bool checkBlankDisc(dvdenginex::DiscDevice* device);
// The loaded disc's free audio time holds the image; else the message, and false.
bool checkFreeSpace(dvdenginex::DiscDevice* device, const dvdenginex::AudioDiscImage& image);

struct AudioWriteOptions {
  long speed = 0;
  bool useCache = false;
  bool testWrite = false;
  long writeMode = 2;
};
// Puts the options on the image in the order the engine expects them.
void putWriteOptions(dvdenginex::AudioDiscImage& image, dvdenginex::DiscDevice& device, const AudioWriteOptions& options);

// An option of the main window's Settings menu by its caption, with its default.
bool optionSetting(const char* caption);

// The status dialog's part of a Progress event; true for the three final
// statuses, which the form ends its job on.
bool showWriteProgress(int totalPercent, int track, int status);
// The status text and message a final status leaves after the job's end.
void reportFinalStatus(shell::ShellApi& shell, int status);
void onFileWarning(shell::ShellApi& shell, const dvdenginex::FileProblemInfo& problem, bool& continueWriting);
void onEngineError(const dvdenginex::EngineError& error);

// The sound and the power-off at the end of a job.
void endOfJobSteps(shell::ShellApi& shell, bool mayPowerOff);


}  // namespace vantiro::audio
