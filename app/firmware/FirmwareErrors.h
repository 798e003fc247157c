// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <stdexcept>

namespace kubrio::firmware {

// Failures of the firmware subsystem. what() is a short Portuguese text fit for the memo; it
// never holds a key, a request body or an answer.
class FirmwareError : public std::runtime_error {
  Q_DECLARE_TR_FUNCTIONS(FirmwareError)

 public:
  using std::runtime_error::runtime_error;
};

class SettingsError : public FirmwareError {
 public:
  using FirmwareError::FirmwareError;
};

// The exchange did not complete: no connection, time-out, cut short, too large.
class NetworkError : public FirmwareError {
 public:
  using FirmwareError::FirmwareError;
};

// A file of this computer could not be written.
class DiskError : public FirmwareError {
 public:
  using FirmwareError::FirmwareError;
};

// The server's certificate did not verify; the connection was refused.
class TlsError : public NetworkError {
 public:
  using NetworkError::NetworkError;
};

}  // namespace kubrio::firmware
