/*
 * Turns an error code into readable text in two steps. Lookup picks a format string, using the
 * context only to choose between wordings, and GetErrorMessage then fills in the file name or
 * title number. FormatErrorText wraps that result with the code and supplies a fallback for
 * unknown codes. The context is read at the time of the call, so a text names whatever file or
 * title was recorded last, even if the code came from an earlier failure.
 */
#include "error_table.h"

#include <string_view>

#include "error_context.h"
#include "ostrevane/error_codes.h"
#include "text_format.h"

namespace ostrevane {
namespace {

// The view points at a string literal, so a text returned by Lookup stays valid after the call.
struct ErrorText {
  int32_t code;
  std::u16string_view text;
};

// Texts that depend only on the code. "%s" is the context's file name, "%d" its title.
constexpr ErrorText kTable[] = {
    {-1, u"Error : NULL pointer!"},
    {-2, u"Error : Invalid parameter(s)!"},
    {-3, u"Error : Out of memory!"},
    {-2001, u"No title found! There must be at least one title."},
    {-2004, u"The video file of title %d movie does not exist!"},
    {-2005, u"Invalid palette number!"},
    {-2006, u"Invalid chapter start time!"},
    {-2008, u"Invalid chapter count!"},
    {-2009, u"Invalid chapter start tiem, the duration of a chapter should be more than 2 seconds!"},
    {-2010, u"Too many titles, one DVD can have max 99 titles!"},
    {-2011, u"Invalid title number!"},
    {-2012, u"Invalid button position!"},
    {-2013, u"Invalid button index number!"},
    {-2014, u"Failed to load mask bitmap file!"},
    {-2015, u"Mask bitmap must be in 24BPP format!"},
    {-2016, u"Mask bitmap is too large!"},
    {-2018, u"Invalid menu ID!"},
    {-2019, u"The start time of chapter exceeds the duration of movie!"},
    {-2020, u"Movie file of title has not been set!"},
    {-2021, u"Too many chapters, max 99 chapters can be set in each title!"},
    {-2023, u"Invalid chapter start time of Title %d! First chapter must start from 0.0 second"},
    {-2024, u"Invalid chapter number"},
    {-2025, u"Invalid color index number"},
    {-2026, u"Invalid pixel index number"},
    {-2027, u"Invalid button state number"},
    {-2028, u"Invalid contrast value"},
    {-3001, u"No valid settings exists!"},
    {-4001, u"Can not delete file:\n%s\nPlease check if it's in use."},
    {-4002, u"Directory does not exists:\n%s"},
    {-4003, u"File does not exist:\n%s"},
    {-4004, u"Failed to open file:\n%s\nPlease check if it's in use."},
    {-4005, u"Failed to open file for writing:\n%s\nPlease check if it's in use."},
    {-4006, u"Failed to read file:\n%s\nPlease check if it's in use."},
    {-4007, u"Failed to write file:\n%s\nPlease check the disk free space."},
    {-4008, u"Failed to seek file:\n%s"},
    {-4009, u"Invalid file name"},
    {-4010, u"Invalid MPEG file format:\n%s"},
    {-4011, u"Invalid MPEG file format:\n%s"},
    {-4012, u"Invalid MPEG file format:\n%s"},
    {-4013, u"Error : Menu mpeg file must be less than 1 GBytes.\n File Name:\n%s"},
    {-4014, u"MPEG file size is too large.\n File Name:\n%s"},
    {-4015,
     u"Invalid picture resolution, it must be one of below:\nNTSC : 720x480, 704x480, 352x480, "
     u"352x240\nPAL : 720x576, 704x576, 352x576, 352x288\nFile Name:\n%s"},
    {-4016, u"Invalid aspect ratio, it must be 4:3 or 16:9.\n File Name:\n%s"},
    {-4017,
     u"FPS of mpeg file does not match the TV System.\nFor NTSC, FPS must be 29.97. For PAL, FPS "
     u"must be 25.\n File Name:\n%s"},
    {-4018,
     u"Invalid FPS value found in mpeg file, it must be 29.97(NTSC) or 25(PAL).\n File "
     u"Name:\n%s"},
    // A settings-file reader the engine does not contain; kept for the numbering.
    {-5001, u"Can not fins the XML file!"},
    {-5002,
     u"Can not create the Microsoft XML parser object, please check if it has been installed "
     u"correctly!"},
    {-5003, u"Invalid XML file format!"},
    {-5004, u"Invalid palette color value text format!"},
    {-5005, u"Invalid palette color value, should be 0 to 255!"},
    {-5006, u"Invalid button color code text format!"},
    {-5007, u"Invalid button color code value, should be 1 to 16!"},
    {-5008, u"Error: try to set menu items to an invalid/not-existed menu!"},
    {-5009, u"Invalid video file name!"},
    {-5010, u"Can not find the <DVDSettings> Node in XML file!"},
};

constexpr std::u16string_view kInternalError = u"Internal error, please contact provider for help.";

// The text for a code, choosing the form that depends on the context; empty when unknown.
std::u16string_view Lookup(int32_t code, const ErrorContext& context) {
  // Tested before the switch and the table, so a code inside this range gets the general text even
  // if it also had an entry below.
  if (code >= kInternalRangeFirst && code <= kInternalRangeLast) {
    return kInternalError;
  }
  switch (code) {
    // These three codes need a choice of wording, which the table cannot express. Title 0 means
    // the main menu, whose text has no placeholder; title 3 gives "No button found in title 3
    // menu!".
    case kErrNoMenuButton:
      return context.titleNumber == 0 ? u"No button found in main menu!"
                                      : u"No button found in title %d menu!";
    case kErrMenuVideoMissing:
      return context.titleNumber == 0 ? u"The video file of main menu does not exist!"
                                      : u"The video file of title %d menu does not exist!";
    // An empty file name is taken to mean that no directory was set, so the code that reports this
    // error must record the name first, or an empty one.
    case kErrOutputDirMissing:
      return context.fileName.empty() ? u"The output directory has not been set!"
                                      : u"The output directory:\n%s\ndoes not exists";
    default:
      break;
  }
  // A linear search in which the first match wins; the order of entries matters only if a code is
  // listed twice.
  for (const ErrorText& entry : kTable) {
    if (entry.code == code) {
      return entry.text;
    }
  }
  // The empty view is the mark for an unknown code, so no table entry may have an empty text.
  return {};
}

}  // namespace

int32_t GetErrorMessage(int32_t code, std::u16string& text) {
  // A reference, not a copy: the file name is read from the shared context while the text is being
  // built.
  const ErrorContext& context = TheErrorContext();
  const std::u16string_view format = Lookup(code, context);
  if (format.empty()) {
    return -1;
  }
  // A text holds at most one of %s and %d, so each gets only its own argument.
  if (format.find(u"%s") != std::u16string_view::npos) {
    // For -4003 with the file name a.mpg recorded, the result is "File does not exist:", a line
    // break and "a.mpg".
    text = FormatText(format, {std::u16string_view(context.fileName)});
  } else if (format.find(u"%d") != std::u16string_view::npos) {
    // The number is widened to int64_t, the integer type passed to FormatText throughout this
    // code. For -2004 with title 3 recorded, the text speaks of "title 3 movie".
    text = FormatText(format, {int64_t{context.titleNumber}});
  } else {
    text = FormatText(format, {});
  }
  return 0;
}

int32_t FormatErrorText(int32_t code, std::u16string& text) {
  std::u16string message;
  // The result tested here is a status, not an error code: -1 says that the code is unknown,
  // although -1 is also a code with its own text in the table.
  if (GetErrorMessage(code, message) == 0) {
    // The finished message goes in as an argument, so -2005 gives "Error code = -2005" and, on the
    // next line, "Invalid palette number!".
    text = FormatText(u"Error code = %d\n%s", {int64_t{code}, std::u16string_view(message)});
  } else {
    text = FormatText(u"Error code = %d\nUnknown error.", {int64_t{code}});
  }
  return 0;
}

}  // namespace ostrevane
