// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real binforge executable in a throw-away folder: exit statuses, the image on disk,
// and that no failure leaves a partial image behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "build_image.h"
#include "image_file.h"

namespace binforge {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Outcome {
  int status = -1;
  std::vector<std::string> lines;
  std::set<std::string> left_in_work;  // what the working folder holds afterwards
};

// Inputs live in in/, the program runs in work/ (its image goes there), stdout goes beside them.
class BinforgeExecTest : public testing::Test {
 protected:
  QTemporaryDir temp_;
  fs::path root_{temp_.path().toStdString()};
  fs::path in_ = root_ / "in";
  fs::path work_ = root_ / "work";

  void SetUp() override {
    fs::create_directory(in_);
    fs::create_directory(work_);
  }

  // `before` is shell text run in work/ just ahead of the program.
  Outcome run(const std::vector<std::string>& args, const std::string& before = "") {
    std::string command = "cd '" + work_.string() + "' && " + before + " '" BINFORGE_EXE "'";
    for (const auto& arg : args) command += " '" + arg + "'";
    const fs::path out = root_ / "stdout.txt";
    const int raw = std::system(("(" + command + ") > '" + out.string() + "'").c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(readAll(out));
    for (std::string line; std::getline(lines, line);) outcome.lines.push_back(line);
    if (fs::exists(work_)) {
      for (const auto& entry : fs::directory_iterator(work_)) {
        outcome.left_in_work.insert(entry.path().filename().string());
      }
    }
    return outcome;
  }

  std::vector<std::string> baseArgs() const {
    return {(in_ / "t.bin").string(), "40100000", (in_ / "d.bin").string(), "0",
            (in_ / "r.bin").string(), "3ffe8000"};
  }
};

TEST_F(BinforgeExecTest, WritesTheImageAndSucceeds) {
  writeAll(in_ / "t.bin", "ABCDE");
  writeAll(in_ / "r.bin", "r");
  const Outcome outcome = run(baseArgs());
  const BuildResult expected = buildImage(baseArgs(), loadFile);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.lines, expected.messages);
  EXPECT_EQ(outcome.left_in_work, std::set<std::string>{"tarn.app.flash.bin"});
  EXPECT_EQ(readAll(work_ / "tarn.app.flash.bin"), expected.image);
}

// The image is whole, but a report that could not be written is not success.
TEST_F(BinforgeExecTest, FullStandardOutputFails) {
  writeAll(in_ / "t.bin", "ABCD");
  writeAll(in_ / "r.bin", "r");
  const Outcome outcome = run(baseArgs(), "exec >/dev/full &&");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(readAll(work_ / "tarn.app.flash.bin"), buildImage(baseArgs(), loadFile).image);
}

struct FailureCase {
  std::string name;
  std::optional<std::string> text;  // content of t.bin; none: the file does not exist
  std::size_t arg_count;
  std::string before;
  int status;
  std::vector<std::string> tail;  // the last lines printed
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class BinforgeFailureTest : public BinforgeExecTest,
                            public testing::WithParamInterface<FailureCase> {};

TEST_P(BinforgeFailureTest, FailsWithoutLeavingAnImage) {
  const FailureCase& c = GetParam();
  if (c.text) writeAll(in_ / "t.bin", *c.text);
  writeAll(in_ / "r.bin", "r");
  // An earlier image survives a failed run untouched.
  const std::string old_image(32, '\x5a');
  writeAll(work_ / "tarn.app.flash.bin", old_image);
  std::vector<std::string> args = baseArgs();
  args.resize(c.arg_count);

  const Outcome outcome = run(args, c.before);

  EXPECT_EQ(outcome.status, c.status);
  ASSERT_GE(outcome.lines.size(), c.tail.size());
  EXPECT_EQ(std::vector(outcome.lines.end() - c.tail.size(), outcome.lines.end()), c.tail);
  if (fs::exists(work_)) {
    EXPECT_EQ(outcome.left_in_work, std::set<std::string>{"tarn.app.flash.bin"});
    EXPECT_EQ(readAll(work_ / "tarn.app.flash.bin"), old_image);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BinforgeFailureTest,
    testing::Values(
        FailureCase{"Usage",
                    "ABCD",
                    5,
                    "",
                    2,
                    {"usage: binforge text.bin text_entry_addr data.bin data_start_address "
                     "rodata.bin rodata_start_address"}},
        FailureCase{"MissingText",
                    std::nullopt,
                    6,
                    "",
                    1,
                    {"rodata start_addr 0x3ffe8000", "unable to open text bin file"}},
        FailureCase{"EmptyText", "", 6, "", 1, {"text size0", "data size0", "rodata size1"}},
        // The working folder is gone, so nothing can be created in it.
        FailureCase{"FolderCannotTakeTheImage",
                    "ABCD",
                    6,
                    "rm tarn.app.flash.bin && rmdir \"$PWD\" &&",
                    1,
                    {"rodata size1", "write failed"}},
        // Devices and pipes are not segment files: refused, never read.
        FailureCase{"DeviceAsSegment",
                    "ABCD",
                    6,
                    "ln -sf /dev/zero ../in/r.bin &&",
                    1,
                    {"unable to open rodata bin file or there is no rodata segment!"}},
        FailureCase{"FifoWithoutWriter",
                    "ABCD",
                    6,
                    "rm ../in/r.bin && mkfifo ../in/r.bin && timeout 20",
                    1,
                    {"unable to open rodata bin file or there is no rodata segment!"}},
        // Sparse files: past 4 GiB without using the disk.
        FailureCase{"TextPast32Bits",
                    "ABCD",
                    6,
                    "truncate -s 4294967293 ../in/t.bin &&",
                    1,
                    {"ERRO: o segmento text tem 0x100000000 bytes, mais do que cabe no campo de "
                     "32 bits da imagem"}},
        FailureCase{"RodataPast32Bits",
                    "ABCD",
                    6,
                    "truncate -s 4294967296 ../in/r.bin &&",
                    1,
                    {"ERRO: o segmento rodata tem 0x100000000 bytes, mais do que cabe no campo "
                     "de 32 bits da imagem"}},
        // A file size limit of a few hundred bytes stops the write of 64 KiB of text.
        FailureCase{"WriteFailsPartWay",
                    std::string(0x10000, '\0'),
                    6,
                    "ulimit -f 2 &&",
                    1,
                    {"rodata size1", "write failed"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace binforge
