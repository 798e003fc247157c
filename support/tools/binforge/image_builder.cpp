// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_builder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>

namespace binforge {
namespace {

// Both ends of these ranges are accepted, because inRange compares with <=. An entry address of
// exactly 0x40120000 therefore passes.
constexpr std::uint32_t kEntryFirst = 0x40100000;
constexpr std::uint32_t kEntryLast = 0x40120000;
constexpr std::uint32_t kSegmentFirst = 0x3FFB0000;
constexpr std::uint32_t kSegmentLast = 0x40000000;
constexpr std::uint32_t kImageHeaderSize = 8;
constexpr std::uint32_t kBlockHeaderSize = 8;
constexpr std::uint8_t kMagic = 0xE9;
constexpr std::uint8_t kChecksumSeed = 0xEF;
// The boot ROM reads the checksum at the first offset at or after the last block that is 15 mod 16.
constexpr std::uint32_t kChecksumAlign = 16;

bool inRange(std::uint32_t value, std::uint32_t first, std::uint32_t last) {
  return value >= first && value <= last;
}

// The -1 for a character that is no hex digit is what ends the digit loop in readHexAddress.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The range from tab to carriage return also covers newline, vertical tab and form feed, whatever
// the locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value is reported before anyone judges it, so the console shows what was understood from the
// argument even when the range check then rejects it.
std::uint32_t reportAddress(std::string_view arg, std::string_view name,
                            std::vector<std::string>& out) {
  const std::uint32_t address = readHexAddress(arg);
  out.push_back(std::string(name) + " start_addr 0x" + hex(address));
  return address;
}

// A data or rodata load address: the address itself when in range, otherwise 0.
std::uint32_t segmentLoadAddress(std::uint32_t address, std::string_view name,
                                 std::vector<std::string>& out) {
  // A result of 0 means different things to the callers in prepare: for data it skips the block,
  // while a rodata block is still built with load address 0.
  if (inRange(address, kSegmentFirst, kSegmentLast)) return address;
  out.push_back("!!! Wrong " + std::string(name) + " start address !!!  Use default");
  out.push_back(std::string(name) + "_start_addr is in hex format but no 0x prefix");
  return 0;
}

// XOR ignores order, so the input can be folded eight bytes at a time and the lanes merged at the
// end, with the same result on any host byte order. For the three bytes 01 02 04 the wide loop
// does not run and the tail loop gives 07.
std::uint8_t xorBytes(std::span<const char> bytes) {
  // Eight bytes at a time: the image is mostly one large text segment.
  std::uint64_t wide = 0;
  std::size_t i = 0;
  for (; i + sizeof wide <= bytes.size(); i += sizeof wide) {
    std::uint64_t word;
    // memcpy because a piece may start at an address not aligned for a 64-bit read.
    std::memcpy(&word, bytes.data() + i, sizeof word);
    wide ^= word;
  }
  std::uint8_t result = 0;
  for (int shift = 0; shift < 64; shift += 8) result ^= static_cast<std::uint8_t>(wide >> shift);
  for (; i < bytes.size(); ++i) result ^= static_cast<std::uint8_t>(bytes[i]);
  return result;
}

// Shifts fix the order as low byte first regardless of the host: 0x40100000 becomes 00 00 10 40.
std::array<char, 4> littleEndian(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// A count of 20 sends 16 zeros and then 4. Subtracting the same minimum that was sent keeps the
// unsigned count from wrapping below zero.
void writeZeros(std::size_t count, const ByteSink& sink) {
  static constexpr std::array<char, kChecksumAlign> kZeros{};
  for (; count > 0; count -= std::min(count, kZeros.size())) {
    sink(std::span(kZeros).first(std::min(count, kZeros.size())));
  }
}

// Writes one block and answers the XOR of its content.
std::uint8_t writeBlock(const Block& block, const ByteSink& sink) {
  sink(littleEndian(block.load_address));
  sink(littleEndian(block.length));
  std::uint8_t xor_of_content = 0;
  // The checksum is gathered while the bytes pass through, so the content is streamed once. The
  // two header words above stay out of it.
  block.content.stream([&](std::span<const char> piece) {
    xor_of_content ^= xorBytes(piece);
    sink(piece);
  });
  // The recorded length must not be smaller than the content, or this unsigned subtraction wraps.
  // The zeros added here leave the XOR unchanged.
  writeZeros(block.length - block.content.size, sink);
  return xor_of_content;
}

}  // namespace

Segment inMemorySegment(std::string bytes) {
  // Shared ownership keeps the bytes alive for as long as any copy of the segment's stream
  // function exists, and copying that function does not copy the bytes.
  const auto owned = std::make_shared<const std::string>(std::move(bytes));
  return {owned->size(), [owned](const ByteSink& sink) { sink(*owned); }};
}

std::uint32_t readHexAddress(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  // The window is set before the prefix is skipped, so the prefix uses up two of the eight
  // characters. "0x40100000" reads as 0x401000, which falls outside the entry range; that is why
  // the messages mention the prefix.
  std::size_t end = std::min(text.size(), i + 8);
  if (end - i >= 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  std::uint32_t value = 0;
  // At most eight digits are taken, so the 32-bit value cannot overflow. The first character that
  // is no hex digit ends the number: "12g4" gives 0x12.
  for (; i < end && hexDigit(text[i]) >= 0; ++i) value = value << 4 | hexDigit(text[i]);
  return value;
}

std::string hex(std::uint64_t value) {
  std::array<char, 16> digits;
  // Sixteen digits hold any 64-bit value, so the conversion cannot run out of room. Zero prints as
  // "0".
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return std::string(digits.data(), result.ptr);
}

Preparation prepare(std::span<const std::string> args, const FileLoader& load) {
  Preparation prep;
  auto& out = prep.messages;
  if (args.size() < 6) {
    prep.usage_error = true;
    out.emplace_back(kUsage);
    return prep;
  }

  ImageInputs in;
  in.entry_address = reportAddress(args[1], "text", out);
  if (inRange(in.entry_address, kEntryFirst, kEntryLast)) {
    in.text.load_address = kTextLoadAddress;
  } else {
    out.emplace_back("!!! Wrong entry address !!!  Use default");
    out.emplace_back("start_addr is in hex format but no 0x prefix");
  }

  std::uint32_t data_load = 0;
  // Address 0 is how the command line says there is no data segment, and text that yields no
  // number counts as the same. The data file is then not opened at all.
  if (const std::uint32_t address = reportAddress(args[3], "data", out); address == 0) {
    out.emplace_back(" no data segment ");
  } else {
    data_load = segmentLoadAddress(address, "data", out);
  }
  const std::uint32_t rodata_load =
      segmentLoadAddress(reportAddress(args[5], "rodata", out), "rodata", out);

  // An input that is not a regular file takes the missing file's message and stops the run.
  bool refused = false;
  // The exception becomes a flag so that the caller can first print its usual message for a
  // missing file. The flag then separates a refusal, which stops the run, from a merely absent
  // data or rodata file, which does not.
  auto open = [&](const std::string& path) -> std::optional<Segment> {
    try {
      return load(path);
    } catch (const NotARegularFile&) {
      refused = true;
      return std::nullopt;
    }
  };
  // A segment whose length the block header cannot record stops the run.
  bool oversized = false;
  // The length arrives in 64 bits so that it is checked before the casts to 32 bits below could
  // cut it.
  auto fits = [&](std::string_view name, std::uint64_t length) {
    if (length <= kMaxBlockLength) return true;
    oversized = true;
    out.push_back("ERRO: o segmento " + std::string(name) + " tem 0x" + hex(length) +
                  " bytes, mais do que cabe no campo de 32 bits da imagem");
    return false;
  };

  auto text = open(args[0]);
  if (!text) {
    out.emplace_back("unable to open text bin file");
    return prep;
  }
  const std::uint64_t text_size = text->size;
  // The rounded length is what gets checked: 0xFFFFFFFD bytes would fit, but round up to
  // 0x100000000 and are refused.
  if (!fits("text", (text_size + 3) / 4 * 4)) return prep;
  if (text_size % 4 != 0) {
    out.push_back("ERROR: text seg len is " + hex(text_size) +
                  " is NOT 4-byte aligned!! Need to pad");
  }
  // A text of 5 bytes is recorded as 8. The content keeps its size of 5, and writeBlock supplies
  // the 3 zeros.
  in.text.length = static_cast<std::uint32_t>((text_size + 3) / 4 * 4);
  in.text.content = std::move(*text);
  out.push_back("text size" + hex(in.text.length));

  // Reads an optional segment; an empty or unreadable file gives no block.
  auto segment = [&](std::string_view name, const std::string& path, std::uint32_t load_address,
                     std::string_view missing) -> std::optional<Block> {
    auto content = open(path);
    if (!content) {
      out.emplace_back(missing);
      return std::nullopt;
    }
    // An empty file drops the block without a message, whereas an oversized one also sets the flag
    // tested after the call.
    if (content->size == 0 || !fits(name, content->size)) return std::nullopt;
    const auto length = static_cast<std::uint32_t>(content->size);
    return Block{load_address, length, std::move(*content)};
  };

  if (data_load != 0) {
    in.data = segment("data", args[2], data_load,
                      "unable to open data bin file or there is no data segment!");
  }
  // An empty result from segment does not say why, so the flags decide whether to stop or go on
  // without the block.
  if (refused || oversized) return prep;
  out.push_back("data size" + hex(in.data ? in.data->length : 0));
  in.rodata = segment("rodata", args[4], rodata_load,
                      "unable to open rodata bin file or there is no rodata segment!");
  if (refused || oversized) return prep;
  out.push_back("rodata size" + hex(in.rodata ? in.rodata->length : 0));

  // The sizes add up in 32 bits when the image is written.
  const std::uint64_t blocks = 1 + (in.data ? 1 : 0) + (in.rodata ? 1 : 0);
  // The 64-bit block count and constants widen this sum, so it cannot wrap before the limit is
  // tested.
  const std::uint64_t total = kImageHeaderSize + kBlockHeaderSize * blocks + in.text.length +
                              (in.data ? in.data->length : 0) +
                              (in.rodata ? in.rodata->length : 0) + 1;
  const std::uint64_t image_size = (total + kChecksumAlign - 1) / kChecksumAlign * kChecksumAlign;
  if (image_size > kMaxBlockLength) {
    out.push_back("ERRO: a imagem teria 0x" + hex(image_size) +
                  " bytes, mais do que cabe em 32 bits");
    return prep;
  }
  // An empty text segment leaves inputs unset, so no image is written even if the other segments
  // were read.
  if (in.text.length != 0) prep.inputs = std::move(in);
  return prep;
}

// Expects inputs that passed prepare, whose size check keeps the 32-bit sums here from wrapping.
// The order of the sink calls is the layout of the file.
Assembly writeImage(const ImageInputs& in, const ByteSink& sink) {
  Assembly a;
  a.block_count = 1 + (in.data ? 1 : 0) + (in.rodata ? 1 : 0);
  const std::uint32_t block_headers = kBlockHeaderSize * a.block_count;
  // The final 1 is the checksum byte. With a text of 8 bytes and no other block the total is 8 + 8
  // + 8 + 1 = 25, the padding is 7, and the checksum lands at offset 31, the last byte of a
  // 32-byte image.
  a.total = kImageHeaderSize + block_headers + in.text.length + (in.data ? in.data->length : 0) +
            (in.rodata ? in.rodata->length : 0) + 1;
  // No padding when the checksum already lands on the last byte of a 16-byte line.
  a.padding = (kChecksumAlign - a.total % kChecksumAlign) % kChecksumAlign;
  auto& out = a.messages;
  out.push_back("header size is " + hex(kImageHeaderSize) + " block header size " +
                hex(block_headers) + " total size is " + hex(a.total) + " pad is 0x" +
                hex(a.padding) + " blocks " + hex(a.block_count));

  const auto entry = littleEndian(in.entry_address);
  const std::array<char, kImageHeaderSize> header{static_cast<char>(kMagic),
                                                  static_cast<char>(a.block_count),
                                                  0,
                                                  0,
                                                  entry[0],
                                                  entry[1],
                                                  entry[2],
                                                  entry[3]};
  sink(header);
  // The seed enters once, here; the later blocks are XORed into the running value, so each message
  // shows the checksum up to that block.
  a.checksum = kChecksumSeed ^ writeBlock(in.text, sink);
  out.push_back("chksum text " + hex(a.checksum));
  if (in.data) {
    a.checksum ^= writeBlock(*in.data, sink);
    out.push_back("chksum data " + hex(a.checksum));
  }
  if (in.rodata) {
    a.checksum ^= writeBlock(*in.rodata, sink);
    out.push_back("chksum all " + hex(a.checksum));
  }
  // The padding goes before the checksum, which has to be the last byte.
  writeZeros(a.padding, sink);
  const char checksum = static_cast<char>(a.checksum);
  sink(std::span(&checksum, 1));

  auto loaded = [&](std::string_view name, const Block& block) {
    out.push_back(std::string(name) + " load_addr 0x" + hex(block.load_address) + " len 0x" +
                  hex(block.length));
  };
  loaded("text", in.text);
  if (in.data) loaded("data", *in.data);
  if (in.rodata) loaded("rodata", *in.rodata);
  return a;
}

}  // namespace binforge
