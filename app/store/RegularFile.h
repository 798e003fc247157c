// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kubrio::store {

// What a file is wanted for, which changes what the user is told to do about a failure.
enum class FileUse { Read, Write };

// Why a file could not be used, as a Portuguese phrase (lower case, no final stop) that says what
// is wrong and what to do, with the system's own text after it in parentheses. error: an errno
// value, or kNotRegularFile.
std::string describeFileProblem(int error, FileUse use);

// A FIFO, a device or a socket where a file was expected.
inline constexpr int kNotRegularFile = -1;

// A file that could not be opened or read; what() is describeFileProblem's phrase.
class FileProblem : public std::runtime_error {
 public:
  FileProblem(int error, FileUse use)
      : std::runtime_error(describeFileProblem(error, use)), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// A regular file opened for reading. The open never blocks (a FIFO without a writer would hold
// it forever), and anything but a regular file is refused before a byte is read.
class RegularFile {
 public:
  // Throws FileProblem.
  explicit RegularFile(const std::filesystem::path& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  std::int64_t size() const { return size_; }
  // Up to `limit` bytes from the start, and at most one more than size(); throws FileProblem.
  std::string read(std::size_t limit) const;

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace kubrio::store
