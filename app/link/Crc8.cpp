// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Crc8.h"

namespace kubrio::link {

// Folds the bytes into a running checksum with shifts and XORs instead of a table; a count of 0
// gives 0.
uint8_t crc8(const uint8_t* bytes, std::size_t count) {
  uint8_t crc = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t x = crc ^ bytes[i];
    // For a first byte of 0x01, t is 0x59 and the next line gives 0x59 ^ 0x05 ^ 0x02 = 0x5E.
    const uint8_t t = static_cast<uint8_t>(x ^ (x << 3) ^ (x << 4) ^ (x << 6));
    crc = static_cast<uint8_t>(t ^ (t >> 4) ^ (t >> 5));
  }
  return crc;
}

}  // namespace kubrio::link
