// Megabyte texts and the burning engine's error messages.
#include "vantiro/dvdenginex/engine_codes.h"
#include "vantiro/shell/dvd_engine_x_globals.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vantiro::shell {
namespace {

using dvdenginex::EngineError;

// Sets Qt's default locale for one scope. The default is global to the process, so the destructor
// puts the old one back even when an assertion leaves the test early.
class ScopedDefaultLocale {
 public:
  explicit ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~ScopedDefaultLocale() { QLocale::setDefault(previous_); }

 private:
  // A default-constructed QLocale is a copy of the current default. Members are initialised before
  // the constructor body runs, so this holds the old locale by the time setDefault() replaces it.
  QLocale previous_;
};

TEST(FormatBytesAsMB, TwoDecimalsNoSeparatorsHalvesAwayFromZero) {
  // The locale is fixed so that the expected decimal point does not depend on the machine running
  // the test.
  const ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  constexpr double MB = 1048576.0;
  struct Case {
    double bytes;
    const char* text;
  };
  // 131072 / 1048576 is exactly 0.125 in binary, so it shows the direction of a half: 0.13 here,
  // where rounding halves to even would give 0.12. The pair 5243 and 5242 lies just above and just
  // below 0.005.
  const Case cases[] = {
      {0, "0.00 MB"},
      {1, "0.00 MB"},
      {5243, "0.01 MB"},                // 0.0050001
      {5242, "0.00 MB"},                // 0.0049992
      {131072, "0.13 MB"},              // exactly 0.125
      {393216, "0.38 MB"},              // exactly 0.375
      {1572864, "1.50 MB"},
      {MB, "1.00 MB"},
      {2.5 * MB, "2.50 MB"},
      {MB - 1, "1.00 MB"},
      {1234567890, "1177.38 MB"},       // no thousands separator
      {4404019.2 * 1024, "4300.80 MB"},
      {25000000000.0, "23841.86 MB"},   // 23841.857...
      {123456789.0 * MB, "123456789.00 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FormatBytesAsMB(c.bytes), c.text);
  }
}

TEST(FormatBytesAsMB, UsesTheDecimalSeparatorOfTheUsersLocale) {
  const ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatBytesAsMB(1572864), "1,50 MB");
  // Only the decimal separator follows the locale. German grouping would give "1.177,38", but no
  // thousands separator is inserted.
  EXPECT_EQ(FormatBytesAsMB(1234567890), "1177,38 MB");
}

TEST(GetBurnErrorText, EveryKindHasItsMessage) {
  // All parts are filled with different values, so a message that took its code or text from the
  // wrong part would show up. The loop below changes only Kind.
  EngineError error;
  error.Message = "Write failed";
  error.SystemCode = 112;
  error.DeviceError = {0x52400, "Invalid command", "Sense 5/24/00", "CDB 2A"};
  error.FileError = {-5, "File not found", "/home/user/My Music/track 01.wav"};

  struct Case {
    long kind;
    const char* text;
  };
  // Kind 1 takes the device part and prints its code in decimal (0x52400 is 336896), 2 and 3 share
  // the file part, and 5 uses SystemCode. Other kinds, including 4, 0 and negative ones, print the
  // kind itself as the code.
  const Case cases[] = {
      {1, "Device Error: (336896)   Invalid command\r\nSense 5/24/00 - CDB 2A"},
      {2, "Output File Error: (-5)   File not found\r\n'/home/user/My Music/track 01.wav'"},
      {3, "Source File Error: (-5)   File not found\r\n'/home/user/My Music/track 01.wav'"},
      {4, "Write Error: (4)   Write failed"},
      {5, "System Error: (112)   Write failed"},
      {0, "Write Error: (0)   Write failed"},
      {6, "Write Error: (6)   Write failed"},
      {-1, "Write Error: (-1)   Write failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    error.Kind = c.kind;
    EXPECT_EQ(GetBurnErrorText(error), c.text);
  }
  // The table uses bare numbers, so these lines tie its first and last regular kinds to the named
  // constants.
  EXPECT_EQ(dvdenginex::ErrorKind::Device, 1);
  EXPECT_EQ(dvdenginex::ErrorKind::System, 5);
}

// Empty texts do not shorten the message: the spaces, the line break, the dash and the quotes
// remain. The codes of a fresh EngineError print as 0.
TEST(GetBurnErrorText, EmptyPartsLeaveTheFrameOfTheMessage) {
  EngineError error;
  error.Kind = dvdenginex::ErrorKind::Device;
  EXPECT_EQ(GetBurnErrorText(error), "Device Error: (0)   \r\n - ");
  error.Kind = dvdenginex::ErrorKind::SourceFile;
  EXPECT_EQ(GetBurnErrorText(error), "Source File Error: (0)   \r\n''");
}

}  // namespace
}  // namespace vantiro::shell
