/*
 * Maps a whole regular file for reading and unmaps it on destruction; a failure at any step leaves
 * the object empty with a reason.
 */
#include "Engine/Platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

MappedFile::MappedFile(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem_ = std::strerror(errno);
        return;
    }
    struct stat status {};
    // mmap refuses a zero length, so an empty file is turned away here.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        problem_ = "not a regular file with something in it";
    } else {
        const auto size = static_cast<size_t>(status.st_size);
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        // mmap signals failure with MAP_FAILED, not null; data_ stays null then, so the destructor
        // unmaps nothing.
        if (mapped == MAP_FAILED) {
            problem_ = std::strerror(errno);
        } else {
            data_ = mapped;
            size_ = size;
        }
    }
    // The mapping holds the file by itself.
    close(fd);
}

MappedFile::~MappedFile() {
    if (data_)
        munmap(data_, size_);
}

}  // namespace engine
