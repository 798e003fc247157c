// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace kubrio::link {

// CRC-8/MAXIM-DOW (reflected polynomial 0x31, init 0, no final XOR): "123456789" -> 0xA1.
uint8_t crc8(const uint8_t* bytes, std::size_t count);

}  // namespace kubrio::link
