/*
 * Makes temporary folders marked with their maker's identity and removes those whose maker is
 * gone. Make writes OwnStamp into the new folder; in a later run SweepAbandoned reads it back and
 * asks StampAlive, which compares the recorded start time with what /proc now gives for that pid.
 * A missing or malformed stamp, or one from another pid namespace, leaves the folder in place.
 */
#include "Engine/WebView/ProfileFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Engine/Core/Log.h"

namespace engine::profile_folders {
namespace {

namespace fs = std::filesystem;

// Field 22 of /proc/PID/stat; the command name before it may hold spaces and parentheses.
std::string StartTicks(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat) || stat.rfind(')') == std::string::npos)
        return {};
    // The search runs from the end because no later field holds a parenthesis: in "12 (a) b) S 1"
    // it finds the one before S. The 2 skips that parenthesis and the space after it.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // After the name come the state (field 3) and on; the start time is the 20th of those.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            return field;
    return {};
}

std::string PidNamespace(int pid) {
    std::error_code error;
    const fs::path link = fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/pid", error);
    return error ? std::string() : link.string();
}

std::string ReadStamp(const fs::path& folder) {
    std::ifstream in(folder / kStampFile);
    std::string stamp;
    std::getline(in, stamp);
    return stamp;
}

// lstat looks at the entry itself, so a symbolic link fails the directory test and is not swept,
// wherever it points.
bool OwnedByMe(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

std::string StampOf(int pid) {
    const std::string start = StartTicks(pid);
    const std::string space = PidNamespace(pid);
    if (start.empty() || space.empty())
        return {};
    return std::to_string(pid) + " " + start + " " + space;
}

std::string OwnStamp() {
    return StampOf(static_cast<int>(getpid()));
}

bool StampAlive(const std::string& stamp) {
    std::istringstream fields(stamp);
    int pid = 0;
    std::string start, space;
    if (!(fields >> pid >> start >> space) || pid <= 0)
        return true;  // unreadable: not ours to judge
    if (space != PidNamespace(static_cast<int>(getpid())))
        return true;
    // A pid that is gone gives "", which cannot equal a start read by >>. A reused pid gives other
    // ticks: a stamp with 812 and 5000 counts as ended when process 812 now shows 9000.
    return StartTicks(pid) == start;
}

std::string Make(std::string& problem) {
    std::string folder = (fs::temp_directory_path() / (std::string(kPrefix) + "XXXXXX")).string();
    // mkdtemp replaces the six X in place, so folder holds the real name afterwards, and it
    // creates the directory for this user only.
    if (!mkdtemp(folder.data())) {
        problem = std::string("cannot make the browser's profile folder: ") + strerror(errno);
        return {};
    }
    std::ofstream(fs::path(folder) / kStampFile) << OwnStamp() << "\n";
    return folder;
}

int SweepAbandoned() {
    std::error_code error;
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(error), error)) {
        const fs::path path = entry.path();
        if (!path.filename().string().starts_with(kPrefix) || !OwnedByMe(path))
            continue;
        const std::string stamp = ReadStamp(path);
        // Between mkdtemp and the write in Make a folder has no stamp yet, so an empty one may
        // belong to a run that is just starting.
        if (stamp.empty() || StampAlive(stamp))
            continue;
        std::error_code removal;
        fs::remove_all(path, removal);
        if (removal)
            Log::Warning("A browser profile left by an ended run, " + path.string() +
                         ", could not be removed: " + removal.message());
        else
            ++removed;
    }
    return removed;
}

}  // namespace engine::profile_folders
