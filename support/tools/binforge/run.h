// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace binforge {

inline constexpr int kExitImageWritten = 0;
inline constexpr int kExitAnswered = 0;  // --help, --version
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The whole program: builds the image in the current directory, reporting every step to out.
// Arguments exclude the program name; -h/--help and --version answer instead, and any other
// word starting with "-" before "--" is refused with the usage.
int run(std::span<const std::string> args, std::ostream& out);

}  // namespace binforge
