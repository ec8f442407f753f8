#include "Engine/Settings/SettingsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "Engine/Settings/SettingsError.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// SQLite keeps pages not yet copied into the main file beside it. They belong to the file they
// were written for: left behind, they could be replayed into the fresh database.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    return fs::path(file.string() + suffix);
}

fs::path FreeAsideName(const fs::path& file) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    const std::string base = ".corrupt-" + std::to_string(seconds);
    fs::path aside = WithSuffix(file, base);
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = WithSuffix(file, base + "-" + std::to_string(n));
    return aside;
}

void Move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw SettingsError("cannot move the damaged settings file \"" + from.string() +
                            "\" aside to \"" + to.string() + "\": " + ec.message());
}

// Only the folders made here are narrowed; one that exists keeps the mode its owner gave it.
void CreatePrivateFolders(const fs::path& folder, std::error_code& ec) {
    std::vector<fs::path> missing;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, ec); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path())
            break;
    }
    ec.clear();
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            ec.assign(errno, std::generic_category());
            return;
        }
}

}  // namespace

void SettingsFile::MakePrivate(const fs::path& file) {
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        const fs::path path = WithSuffix(file, suffix);
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
            ::chmod(path.c_str(), info.st_mode & 0700);
    }
}

void SettingsFile::EnsureFolder(const fs::path& file) {
    const fs::path folder = file.parent_path();
    if (folder.empty())
        return;
    std::error_code ec;
    CreatePrivateFolders(folder, ec);
    if (!ec && fs::is_directory(folder, ec))
        return;
    const std::string reason = ec ? ec.message() : "a file is in the way";
    throw SettingsError("cannot create the settings folder \"" + folder.string() + "\" for \"" +
                        file.string() + "\": " + reason);
}

void SettingsFile::RefuseOddFiles(const fs::path& file) {
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        const fs::path path = WithSuffix(file, suffix);
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (!fs::exists(status) || fs::is_regular_file(status))
            continue;
        const char* kind = fs::is_directory(status) ? "a folder"
                           : fs::is_fifo(status)    ? "a pipe"
                           : fs::is_socket(status)  ? "a socket"
                                                    : "a device or other special file";
        throw SettingsError("cannot use the settings file \"" + path.string() + "\": it is " +
                            kind + ", not a regular file; move it away and start again");
    }
}

std::string SettingsFile::Truncation(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // Below two bytes nothing of a database is left. A file this store made holds a whole page
    // from the moment WAL is turned on, before anything is stored in it.
    if (ec || size > 1)
        return {};
    return "truncated to " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

fs::path SettingsFile::SetAside(const fs::path& file) {
    const fs::path aside = FreeAsideName(file);
    Move(file, aside);
    for (const char* companion : kCompanions) {
        std::error_code ec;
        const fs::path from = WithSuffix(file, companion);
        if (fs::exists(from, ec))
            Move(from, WithSuffix(aside, companion));
    }
    return aside;
}

}  // namespace engine
