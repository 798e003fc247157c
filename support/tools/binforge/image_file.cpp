// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

namespace binforge {
namespace {

[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// As large as the pieces a plain copy moves at once.
constexpr std::size_t kChunkSize = 128 * 1024;

struct FileDescriptor {
  explicit FileDescriptor(int fd) : fd(fd) {}
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int fd;
};

}  // namespace

std::optional<Segment> loadFile(const std::string& path) {
  // Non-blocking, so that a FIFO without a writer cannot hold the open.
  const auto file =
      std::make_shared<FileDescriptor>(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file->fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(file->fd, &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) throw NotARegularFile(path);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  return Segment{size, [file, size](const ByteSink& sink) {
                   std::vector<char> chunk(kChunkSize);
                   std::uint64_t done = 0;
                   while (done < size) {
                     const ssize_t got = pread(file->fd, chunk.data(),
                                               std::min<std::uint64_t>(chunk.size(), size - done),
                                               static_cast<off_t>(done));
                     if (got < 0 && errno == EINTR) continue;
                     if (got < 0) throwErrno("read");
                     // A file cut short since it was measured would give a wrong image.
                     if (got == 0) throw std::system_error(EIO, std::generic_category(), "read");
                     sink(std::span(chunk.data(), static_cast<std::size_t>(got)));
                     done += static_cast<std::uint64_t>(got);
                   }
                 }};
}

ImageFile::ImageFile(std::filesystem::path target) : target_(std::move(target)) {
  std::string name = target_.string() + ".XXXXXX";
  fd_ = mkstemp(name.data());
  if (fd_ < 0) throwErrno("create");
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

void ImageFile::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwErrno("write");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void ImageFile::commit() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) throwErrno("close");
  if (rename(temp_.c_str(), target_.c_str()) != 0) throwErrno("rename");
  committed_ = true;
}

}  // namespace binforge
