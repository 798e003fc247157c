// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "image_builder.h"

namespace binforge {

struct BuildResult {
  std::vector<std::string> messages;
  std::string image;  // empty when no image is to be written
};

// Every line the program prints and the image it writes, without touching the disk.
inline BuildResult buildImage(const std::vector<std::string>& args, const FileLoader& load) {
  const Preparation prep = prepare(args, load);
  BuildResult result{prep.messages, {}};
  if (!prep.inputs) return result;
  const Assembly assembly = writeImage(*prep.inputs, [&](std::span<const char> bytes) {
    result.image.append(bytes.data(), bytes.size());
  });
  result.messages.insert(result.messages.end(), assembly.messages.begin(), assembly.messages.end());
  return result;
}

}  // namespace binforge
