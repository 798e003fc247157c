// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace kubrio::store {

// Readies `folder` to be the base folder before anything is written under it. A missing folder
// is created when its parent exists (every missing level with `withParents`); a file, a folder
// that cannot be created and one this user may not write into are refused, and nothing is
// created anywhere else. Returns why in words for the user, or an empty text when it is ready.
std::string prepareDataFolder(const std::filesystem::path& folder, bool withParents);

}  // namespace kubrio::store
