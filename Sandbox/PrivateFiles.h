#pragma once

#include <filesystem>

namespace sandbox {

// The folder and every missing folder above it, each created 0700; folders that exist keep
// their mode, as they may be the caller's own. Throws std::runtime_error naming the folder
// when it cannot be made.
void MakePrivateFolders(const std::filesystem::path& folder);

// The file, created empty 0600 when missing, narrowed to 0600 when it exists, so that what a
// library then writes into it is never readable by others.
void MakePrivateFile(const std::filesystem::path& file);

}  // namespace sandbox
