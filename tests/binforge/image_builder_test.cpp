// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "build_image.h"

namespace binforge {
namespace {

// Reads whitespace-separated hex numbers, each giving one byte, and stops at the end of the text
// or at the first token that is not hex. The spaces matter: "e9 03" is two bytes, but "e903" would
// be one number, of which the cast keeps only 03. That is why the continued rows of the expected
// images below start with a space.
std::string fromHex(const std::string& hex) {
  std::istringstream in(hex);
  std::string bytes;
  for (unsigned byte; in >> std::hex >> byte;) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

// Segment files come from a map; a path not in it cannot be opened.
BuildResult build(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& files) {
  // The lookup uses the path argument exactly as given, so the short names in a case's args must
  // match its map keys. Returning nullopt stands for a file that cannot be opened, while an entry
  // with empty content is a file that opens and has size 0; the two give different messages.
  return buildImage(args, [&](const std::string& path) -> std::optional<Segment> {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return inMemorySegment(it->second);
  });
}

// One run of the builder. args holds path and address pairs in the order text, data, rodata.
// messages is the whole expected output in order, not a selection.
struct ImageCase {
  std::string name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  std::vector<std::string> messages;
  std::string image;  // hex
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name for a
// parameter, instead of a dump of the object's bytes.
void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

// Both TEST_P bodies below run for every ImageCase. The plain TESTs further down share the suite
// name but do not use this fixture or its parameters.
class ImageBuilderTest : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageBuilderTest, MessagesAndBytes) {
  const ImageCase& c = GetParam();
  const BuildResult result = build(c.args, c.files);
  EXPECT_EQ(result.messages, c.messages);
  EXPECT_EQ(result.image, fromHex(c.image));
}

// Reads the image the way the boot ROM does: blocks from the header's count, then the checksum
// at the first offset at or after their end that is 15 mod 16.
TEST_P(ImageBuilderTest, ChecksumWhereTheBootRomReadsIt) {
  // Works from the built bytes alone and ignores the case's expected hex, so a mistake copied into
  // both the builder and the table can still show up here.
  const std::string image = build(GetParam().args, GetParam().files).image;
  // Fatal on purpose: the header and the first block header are indexed below without further
  // bounds checks.
  ASSERT_GE(image.size(), 16u);
  // Assembles a little-endian word from its highest byte down, so 00 80 fe 3f gives 0x3ffe8000.
  // The cast to an unsigned byte stops values such as 0xfe from being sign-extended into the upper
  // bits. Going byte by byte also allows any offset, which is needed because blocks are not
  // aligned.
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(image[at + i]);
    return value;
  };
  // The sum starts at 0xEF and takes in payload bytes only, neither the image header nor the block
  // headers. With text 01 02 03 04 and rodata "abc", 0xEF becomes 0xEB after the text and 0x8B
  // after the rodata.
  std::uint8_t checksum = 0xEF;
  // The first block follows the 8-byte image header.
  std::size_t at = 8;
  for (int block = 0; block < image[1]; ++block) {
    // A block header is the load address followed by the payload length, 4 bytes each.
    const std::uint32_t length = word(at + 4);
    for (std::uint32_t i = 0; i < length; ++i) checksum ^= image[at + 8 + i];
    // Blocks follow one another without gaps. Payloads of 8, 2 and 1 bytes put the block starts at
    // 8, 24 and 34, and the end at 43.
    at += 8 + length;
  }
  // Moves forward by 0 to 15 bytes. An end at 43 gives 43 + 4 = 47, the last byte of a 48-byte
  // image; an end at 31 stays at 31 and needs no padding.
  const std::size_t checksum_at = at + (15 - at % 16 + 16) % 16;
  EXPECT_EQ(checksum_at, image.size() - 1);
  EXPECT_EQ(image.size() % 16, 0u);
  EXPECT_EQ(static_cast<std::uint8_t>(image.back()), checksum);
}

// Sizes in the messages are hex. The total counts headers, payloads and the checksum byte but not
// the padding: in the first case 8 + 16 + 10 + 9 + 1 = 44 (0x2c), and 4 padding bytes make 48.
// Text is zero-filled to a multiple of 4 before it is measured and written; data and rodata keep
// their length. A rejected entry or rodata address does not stop the build: the block is still
// written, with load address 0. An empty or missing data or rodata segment gets no block and is
// not counted in the header.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBuilderTest,
    testing::Values(
        ImageCase{"ThreeBlocksTextRounded",
                  {"t", "40100004", "d", "3ffe8000", "r", "3ffe8100"},
                  {{"t", "ABCDE"}, {"d", "xy"}, {"r", "r"}},
                  {"text start_addr 0x40100004", "data start_addr 0x3ffe8000",
                   "rodata start_addr 0x3ffe8100",
                   "ERROR: text seg len is 5 is NOT 4-byte aligned!! Need to pad", "text size8",
                   "data size2", "rodata size1",
                   "header size is 8 block header size 18 total size is 2c pad is 0x4 blocks 3",
                   "chksum text ae", "chksum data af", "chksum all dd",
                   "text load_addr 0x40100000 len 0x8", "data load_addr 0x3ffe8000 len 0x2",
                   "rodata load_addr 0x3ffe8100 len 0x1"},
                  "e9 03 00 00 04 00 10 40"
                  " 00 00 10 40 08 00 00 00 41 42 43 44 45 00 00 00"
                  " 00 80 fe 3f 02 00 00 00 78 79"
                  " 00 81 fe 3f 01 00 00 00 72"
                  " 00 00 00 00 dd"},
        // 8 + 16 + 4 + 3 + 1 = 32: the checksum already ends a 16-byte line, so no padding.
        ImageCase{"TotalMultipleOf16GetsNoPadding",
                  {"t", "40120000", "d", "0", "r", "3ffb0000"},
                  {{"t", "\x01\x02\x03\x04"}, {"d", "never read"}, {"r", "abc"}},
                  {"text start_addr 0x40120000", "data start_addr 0x0", " no data segment ",
                   "rodata start_addr 0x3ffb0000", "text size4", "data size0", "rodata size3",
                   "header size is 8 block header size 10 total size is 20 pad is 0x0 blocks 2",
                   "chksum text eb", "chksum all 8b", "text load_addr 0x40100000 len 0x4",
                   "rodata load_addr 0x3ffb0000 len 0x3"},
                  "e9 02 00 00 00 00 12 40"
                  " 00 00 10 40 04 00 00 00 01 02 03 04"
                  " 00 00 fb 3f 03 00 00 00 61 62 63 8b"},
        ImageCase{"PrefixedEntryAndMissingRodata",
                  {"t", "0x40100000", "d", "0", "missing", "3ffe8000", "ignored"},
                  {{"t", "\x10\x20\x30\x40"}},
                  {"text start_addr 0x401000", "!!! Wrong entry address !!!  Use default",
                   "start_addr is in hex format but no 0x prefix", "data start_addr 0x0",
                   " no data segment ", "rodata start_addr 0x3ffe8000", "text size4", "data size0",
                   "unable to open rodata bin file or there is no rodata segment!", "rodata size0",
                   "header size is 8 block header size 8 total size is 15 pad is 0xb blocks 1",
                   "chksum text af", "text load_addr 0x0 len 0x4"},
                  "e9 01 00 00 00 10 40 00"
                  " 00 00 00 00 04 00 00 00 10 20 30 40"
                  " 00 00 00 00 00 00 00 00 00 00 00 af"},
        ImageCase{"EmptyDataAndRodataAtZero",
                  {"t", "40100000", "d", "3fffffff", "r", "0"},
                  {{"t", "ABCDEFGH"}, {"d", ""}, {"r", "ZZ"}},
                  {"text start_addr 0x40100000", "data start_addr 0x3fffffff",
                   "rodata start_addr 0x0", "!!! Wrong rodata start address !!!  Use default",
                   "rodata_start_addr is in hex format but no 0x prefix", "text size8",
                   "data size0", "rodata size2",
                   "header size is 8 block header size 10 total size is 23 pad is 0xd blocks 2",
                   "chksum text e7", "chksum all e7", "text load_addr 0x40100000 len 0x8",
                   "rodata load_addr 0x0 len 0x2"},
                  "e9 02 00 00 00 00 10 40"
                  " 00 00 10 40 08 00 00 00 41 42 43 44 45 46 47 48"
                  " 00 00 00 00 02 00 00 00 5a 5a"
                  " 00 00 00 00 00 00 00 00 00 00 00 00 00 e7"},
        // Unreadable entry address reads as 0; a data address out of range leaves the data
        // file unread; 8 + 16 + 4 + 2 + 1 = 31 needs one padding byte.
        ImageCase{
            "BadAddresses",
            {"t", "q", "d", "40000001", "r", " \t3ffaffff"},
            {{"t", "abc"}, {"d", "dd"}, {"r", "zz"}},
            {"text start_addr 0x0", "!!! Wrong entry address !!!  Use default",
             "start_addr is in hex format but no 0x prefix", "data start_addr 0x40000001",
             "!!! Wrong data start address !!!  Use default",
             "data_start_addr is in hex format but no 0x prefix", "rodata start_addr 0x3ffaffff",
             "!!! Wrong rodata start address !!!  Use default",
             "rodata_start_addr is in hex format but no 0x prefix",
             "ERROR: text seg len is 3 is NOT 4-byte aligned!! Need to pad", "text size4",
             "data size0", "rodata size2",
             "header size is 8 block header size 10 total size is 1f pad is 0x1 blocks 2",
             "chksum text 8f", "chksum all 8f", "text load_addr 0x0 len 0x4",
             "rodata load_addr 0x0 len 0x2"},
            "e9 02 00 00 00 00 00 00"
            " 00 00 00 00 04 00 00 00 61 62 63 00"
            " 00 00 00 00 02 00 00 00 7a 7a 00 8f"},
        ImageCase{"MissingDataFile",
                  {"t", "40100000", "nodata", "3ffe8000", "r", "3ffe8000"},
                  {{"t", "\xff\xff\xff\xff"}, {"r", "\x01"}},
                  {"text start_addr 0x40100000", "data start_addr 0x3ffe8000",
                   "rodata start_addr 0x3ffe8000", "text size4",
                   "unable to open data bin file or there is no data segment!", "data size0",
                   "rodata size1",
                   "header size is 8 block header size 10 total size is 1e pad is 0x2 blocks 2",
                   "chksum text ef", "chksum all ee", "text load_addr 0x40100000 len 0x4",
                   "rodata load_addr 0x3ffe8000 len 0x1"},
                  "e9 02 00 00 00 00 10 40"
                  " 00 00 10 40 04 00 00 00 ff ff ff ff"
                  " 00 80 fe 3f 01 00 00 00 01 00 00 ee"}),
    [](const testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

// Covers the two ways to have no text, which end at different points, and a call with too few
// arguments.
TEST(ImageBuilderTest, NoImageWithoutText) {
  const std::vector<std::string> args{"t", "40100000", "d", "0", "r", "3ffe8000"};
  // The list ends at the failed open: no size lines follow, not even for the rodata file that is
  // present.
  EXPECT_EQ(build(args, {{"r", "x"}}).messages,
            (std::vector<std::string>{"text start_addr 0x40100000", "data start_addr 0x0",
                                      " no data segment ", "rodata start_addr 0x3ffe8000",
                                      "unable to open text bin file"}));
  // Empty text does open, so the sizes of all segments are still reported before the build ends
  // without an image.
  const BuildResult empty = build(args, {{"t", ""}, {"r", "x"}});
  EXPECT_EQ(empty.messages.back(), "rodata size1");
  EXPECT_TRUE(empty.image.empty());

  // Five arguments are one short of the six required. The null loader can be passed because the
  // count is checked before any file is loaded, and the usage line is the only message.
  const Preparation usage = prepare(std::vector<std::string>(5, "x"), nullptr);
  EXPECT_TRUE(usage.usage_error);
  EXPECT_EQ(usage.messages,
            std::vector<std::string>{"usage: binforge text.bin text_entry_addr data.bin "
                                     "data_start_address rodata.bin rodata_start_address"});
}

// Sizes past the 32-bit length fields are refused before a byte is read.
TEST(ImageBuilderTest, RefusesSegmentsTooLargeForTheImage) {
  // A segment is a size plus a function that feeds its bytes to a sink. This reader fails the test
  // when called, so sizes beyond 4 GiB can be claimed without holding any such data.
  const Segment never_read{0, [](const ByteSink&) { FAIL() << "segment read"; }};
  auto sized = [&](std::uint64_t size) {
    Segment segment = never_read;
    segment.size = size;
    return segment;
  };
  struct Case {
    std::uint64_t text, rodata;
    std::string last_line;
  };
  // Text of 0xFFFFFFFD bytes fits by itself but rounds up to 0x100000000, the size the message
  // quotes. In the last case each segment fits, yet 8 + 16 header bytes, 0xFFFFFF00 + 0xF0 payload
  // bytes and the checksum byte make 0x100000009, padded to 0x100000010.
  const std::vector<Case> cases{
      {0xFFFFFFFD, 1,
       "ERRO: o segmento text tem 0x100000000 bytes, mais do que cabe no campo de "
       "32 bits da imagem"},
      {4, 0x100000000,
       "ERRO: o segmento rodata tem 0x100000000 bytes, mais do que cabe no campo "
       "de 32 bits da imagem"},
      {0xFFFFFF00, 0xF0, "ERRO: a imagem teria 0x100000010 bytes, mais do que cabe em 32 bits"}};
  // Data address 0 means there is no data segment, so the loader below only has to tell text from
  // rodata and the totals hold just those two blocks.
  const std::vector<std::string> args{"t", "40100000", "d", "0", "r", "3ffe8000"};
  for (const Case& c : cases) {
    const Preparation prep = prepare(args, [&](const std::string& path) {
      return std::optional<Segment>(sized(path == "t" ? c.text : c.rodata));
    });
    // Without inputs there is nothing to hand to writeImage; buildImage relies on the same check.
    EXPECT_FALSE(prep.inputs) << c.last_line;
    EXPECT_EQ(prep.messages.back(), c.last_line);
  }
}

// Leading blanks are skipped and do not count, then at most eight characters are used, up to the
// first that is not a hex digit. A 0x prefix is accepted but uses up two of the eight, so
// "0x40100000" loses its last two digits and gives 0x401000. Text without a leading hex number,
// including a signed one, gives 0 rather than an error.
TEST(ImageBuilderTest, readHexAddress) {
  const std::vector<std::pair<std::string, std::uint32_t>> cases{{"40100000", 0x40100000},
                                                                 {"3FFE8000", 0x3ffe8000},
                                                                 {"  \t3ffe8000", 0x3ffe8000},
                                                                 {"0x40100000", 0x401000},
                                                                 {"0X3ffe8000", 0x3ffe80},
                                                                 {"123456789", 0x12345678},
                                                                 {"4010zz", 0x4010},
                                                                 {"zz", 0},
                                                                 {"", 0},
                                                                 {"0x", 0},
                                                                 {"-1", 0},
                                                                 {"0", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(readHexAddress(text), value) << text;
}

}  // namespace
}  // namespace binforge
