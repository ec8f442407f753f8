#pragma once

#include <string>

namespace engine {

// A system library opened when it is first needed rather than linked: a linked library is
// loaded and relocated, with everything it needs, at every start, whether the run uses it or
// not. It is named by its soname, which stays the same across the library's compatible
// versions, and stays open for the process, since objects made through it may outlive anything
// that could close it.
class SharedLibrary {
  public:
    // Throws std::runtime_error, naming the library and the loader's reason, when it cannot be
    // opened.
    explicit SharedLibrary(const char* soname);

    // Points `function` at the library's export `name`; throws std::runtime_error naming both
    // when the library has no such export (a version older than the one built against).
    template <typename F>
    void Bind(F& function, const char* name) const {
        function = reinterpret_cast<F>(Find(name));
    }

  private:
    void* Find(const char* name) const;

    std::string soname_;
    void* handle_ = nullptr;
};

}  // namespace engine
