#include "image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

namespace binforge {
namespace {

[[noreturn]] void ThrowErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

std::optional<std::vector<char>> LoadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::error_code error;
  std::vector<char> bytes;
  if (std::filesystem::is_regular_file(path, error)) {
    const auto size = std::filesystem::file_size(path, error);
    if (!error) bytes.resize(size);
  }
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  // Whatever the size did not announce (a pipe, a file still growing) comes in chunks.
  std::vector<char> chunk(1 << 16);
  while (file) {
    file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + file.gcount());
  }
  if (file.bad()) return std::nullopt;
  return bytes;
}

ImageFile::ImageFile(std::filesystem::path target) : target_(std::move(target)) {
  std::string name = target_.string() + ".XXXXXX";
  fd_ = mkstemp(name.data());
  if (fd_ < 0) ThrowErrno("create");
  temp_ = name;
  // mkstemp makes the file private; the image gets the mode a plain create would give it.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
}

ImageFile::~ImageFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

void ImageFile::Write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void ImageFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) ThrowErrno("close");
  if (rename(temp_.c_str(), target_.c_str()) != 0) ThrowErrno("rename");
  committed_ = true;
}

}  // namespace binforge
