#include "Sandbox/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace sandbox {

void MakePrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty())
        return;
    std::filesystem::path at;
    for (const auto& part : folder) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("Sandbox: cannot create the folder " + at.string());
    }
    if (!std::filesystem::is_directory(folder))
        throw std::runtime_error("Sandbox: " + folder.string() + " is no folder");
}

void MakePrivateFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;  // the opening that follows names the problem
    ::fchmod(fd, 0600);
    ::close(fd);
}

}  // namespace sandbox
