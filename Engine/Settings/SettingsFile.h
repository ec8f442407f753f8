#pragma once

#include <filesystem>
#include <string>

namespace engine {

// File-system steps around the settings database: making its folder and moving a bad file out of
// the way so a fresh one can take its place.
class SettingsFile {
  public:
    // Creates the missing parent folders, readable by their owner alone (the file holds the
    // player's balance and purchases); throws SettingsError naming the path when it cannot.
    static void EnsureFolder(const std::filesystem::path& file);

    // Narrows the file and its WAL companions to their owner. Called as soon as SQLite has made
    // the file: the companions SQLite makes later copy its mode.
    static void MakePrivate(const std::filesystem::path& file);

    // Throws SettingsError naming the path when the file or one of its WAL companions exists but
    // is no regular file (a pipe, a device, a folder): opening a pipe would block the start for
    // good, and a device is nothing to keep progress in.
    static void RefuseOddFiles(const std::filesystem::path& file);

    // Why an existing file is damaged beyond what SQLite itself notices (a file cut to a byte or
    // nothing reads as a fresh database, which would silently start the game anew); empty when
    // it is missing or looks whole.
    static std::string Truncation(const std::filesystem::path& file);

    // Renames the file (and its WAL companions) to "<name>.corrupt-<unix-seconds>" and returns the
    // new path; throws SettingsError when the rename fails, since starting over would lose it.
    static std::filesystem::path SetAside(const std::filesystem::path& file);
};

}  // namespace engine
