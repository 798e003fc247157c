#pragma once

#include <stdexcept>

namespace kubrio::firmware {

// Failures of the firmware subsystem. what() is a short Portuguese text fit for the memo; it
// never holds a key, a request body or an answer.
class TFirmwareError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSettingsError : public TFirmwareError {
 public:
  using TFirmwareError::TFirmwareError;
};

// The exchange did not complete: no connection, time-out, cut short, too large.
class TNetworkError : public TFirmwareError {
 public:
  using TFirmwareError::TFirmwareError;
};

// A file of this computer could not be written.
class DiskError : public TFirmwareError {
 public:
  using TFirmwareError::TFirmwareError;
};

// The server's certificate did not verify; the connection was refused.
class TTlsError : public TNetworkError {
 public:
  using TNetworkError::TNetworkError;
};

}  // namespace kubrio::firmware
