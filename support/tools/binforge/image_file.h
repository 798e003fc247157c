// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image_builder.h"

namespace binforge {

// A regular segment file, kept open and read in pieces when the image is written; nothing when
// it cannot be opened. Anything else throws NotARegularFile.
std::optional<Segment> loadFile(const std::string& path);

// Writes an image beside its target under a temporary name and renames it into place on Commit,
// so a failed write never leaves a partial image (nor disturbs an older one). Failures throw
// std::system_error.
class ImageFile {
 public:
  explicit ImageFile(std::filesystem::path target);
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  void write(std::span<const char> bytes);
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace binforge
