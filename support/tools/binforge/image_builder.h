// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pure steps of binforge: from the command line and the segment files' bytes to the console
// lines and the bytes of an ESP8266 application flash image. Nothing here touches the disk.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace binforge {

inline constexpr std::string_view kImageFileName = "tarn.app.flash.bin";
inline constexpr std::string_view kUsage =
    "usage: binforge text.bin text_entry_addr data.bin data_start_address rodata.bin "
    "rodata_start_address";
inline constexpr std::uint32_t kTextLoadAddress = 0x40100000;

// Reads up to eight characters as a hexadecimal number, after leading white space; an optional
// "0x"/"0X" prefix counts among the eight. Text that yields no number reads as 0.
std::uint32_t readHexAddress(std::string_view text);

// How every number is printed: lower-case hexadecimal, no prefix, no leading zeros.
std::string hex(std::uint64_t value);

using ByteSink = std::function<void(std::span<const char>)>;

// A segment file: its size, and its bytes handed over in order and in pieces. Files are streamed
// rather than held whole, so time and memory stay close to a plain copy.
struct Segment {
  std::uint64_t size = 0;
  // Throws std::system_error when the bytes cannot all be read.
  std::function<void(const ByteSink&)> stream;
};

Segment inMemorySegment(std::string bytes);

struct Block {
  std::uint32_t load_address = 0;
  // Recorded length; bytes beyond the segment's are zero (the text segment's 4-byte rounding).
  std::uint32_t length = 0;
  Segment content;
};

struct ImageInputs {
  std::uint32_t entry_address = 0;
  Block text;
  std::optional<Block> data;    // present only when it becomes a block of the image
  std::optional<Block> rodata;  // likewise
};

// A segment file, or nothing when it cannot be opened. Throws NotARegularFile for a path that
// names a device, a pipe or a folder: those have no size and may never end.
using FileLoader = std::function<std::optional<Segment>(const std::string& path)>;

struct NotARegularFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest length a block header can record.
inline constexpr std::uint64_t kMaxBlockLength = 0xFFFFFFFF;

struct Preparation {
  std::vector<std::string> messages;
  bool usage_error = false;
  std::optional<ImageInputs> inputs;  // empty when no image is to be written
};

// Reads the addresses and opens the segment files. Arguments exclude the program name. A segment
// that is not a regular file, or too large for the image's 32-bit fields, leaves no inputs.
Preparation prepare(std::span<const std::string> args, const FileLoader& load);

struct Assembly {
  std::vector<std::string> messages;
  int block_count = 0;
  std::uint32_t total = 0;  // size without padding, checksum byte included
  std::uint32_t padding = 0;
  std::uint8_t checksum = 0;
};

// Writes the image to sink in file order, checksumming as it goes, and gives the report of the
// assembly. The sink may throw to abandon the write.
Assembly writeImage(const ImageInputs& inputs, const ByteSink& sink);

}  // namespace binforge
