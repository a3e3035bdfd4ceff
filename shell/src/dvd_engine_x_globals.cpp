/*
 * Builds user-facing text for sizes and engine errors. GetBurnErrorText lets the error's kind
 * decide which of its parts is read, so only the fields belonging to that kind appear.
 */
#include "vantiro/shell/dvd_engine_x_globals.h"

#include "megabytes.h"
#include "vantiro/dvdenginex/engine_codes.h"

#include <QLocale>

namespace vantiro::shell {

QString FormatBytesAsMB(double bytes) {
  QLocale locale;
  // Turns off digit grouping: in an English locale 4482.5 reads "4482.50 MB" and not "4,482.50
  // MB".
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(megabytesToHundredths(bytes), 'f', 2) + QStringLiteral(" MB");
}

QString GetBurnErrorText(const dvdenginex::EngineError& error) {
  namespace Kind = dvdenginex::ErrorKind;
  const QString gap = QStringLiteral(")   ");
  const QString crlf = QStringLiteral("\r\n");
  switch (error.Kind) {
    case Kind::Device: {
      const dvdenginex::DeviceErrorInfo& device = error.DeviceError;
      return "Device Error: (" + QString::number(device.Code) + gap + device.ErrorText + crlf + device.DetailText +
             " - " + device.ExtraText;
    }
    case Kind::OutputFile:
    case Kind::SourceFile: {
      const dvdenginex::FileProblemInfo& file = error.FileError;
      const QString head = error.Kind == Kind::OutputFile ? "Output File Error: (" : "Source File Error: (";
      return head + QString::number(file.Code) + gap + file.Message + crlf + "'" + file.FilePath + "'";
    }
    case Kind::System:
      return "System Error: (" + QString::number(error.SystemCode) + gap + error.Message;
    default:
      // A kind not listed above shows its own number in the parentheses, where the other cases
      // show an error code.
      return "Write Error: (" + QString::number(error.Kind) + gap + error.Message;
  }
}

}  // namespace vantiro::shell
