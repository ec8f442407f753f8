#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// A whole file mapped read-only into memory: what is read of it comes straight from the page
// cache, page by page as it is touched, with no copy and no read calls. Empty, with the reason
// in problem(), when the file cannot be opened, is empty or cannot be mapped.
class MappedFile {
  public:
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::string& problem() const { return problem_; }

  private:
    void* data_ = nullptr;
    size_t size_ = 0;
    std::string problem_;
};

}  // namespace engine
