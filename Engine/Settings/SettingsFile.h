#pragma once

#include <filesystem>

namespace engine {

// File-system steps around the settings database: making its folder and moving a bad file out of
// the way so a fresh one can take its place.
class SettingsFile {
  public:
    // Creates the missing parent folders; throws SettingsError naming the path when it cannot.
    static void EnsureFolder(const std::filesystem::path& file);

    // Renames the file (and its WAL companions) to "<name>.corrupt-<unix-seconds>" and returns the
    // new path; throws SettingsError when the rename fails, since starting over would lose it.
    static std::filesystem::path SetAside(const std::filesystem::path& file);
};

}  // namespace engine
