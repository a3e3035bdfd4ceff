#pragma once

#include <QString>

namespace vantiro::dvdenginex {

// What a drive reported (sense data and its texts).
struct DeviceErrorInfo {
  long Code = 0;
  QString ErrorText;
  QString DetailText;
  QString ExtraText;
};

// A file the engine could not read or write.
struct FileProblemInfo {
  long Code = 0;
  QString Message;
  QString FilePath;
};

// Argument of DVDEngineX::ErrorOccurred. Kind (see ErrorKind) says which of
// the parts carries the details.
struct EngineError {
  long Kind = 0;
  QString Message;
  DeviceErrorInfo DeviceError;
  FileProblemInfo FileError;
  long SystemCode = 0;
};

}  // namespace vantiro::dvdenginex
