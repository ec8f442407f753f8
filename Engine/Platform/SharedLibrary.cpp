#include "Engine/Platform/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    // Its own scope: what the library exports reaches the game only through Bind, and a later
    // library never resolves its names against this one by accident. Bound lazily, as a linked
    // library is: what it calls in its own dependencies is looked up on first call, and most of
    // it never is; every function the game calls is bound, and checked, by Bind.
    handle_ = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        throw std::runtime_error("cannot load " + soname_ + ": " + (why ? why : "unknown reason"));
    }
}

void* SharedLibrary::Find(const char* name) const {
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        throw std::runtime_error(soname_ + " has no " + name +
                                 " (a version older than the game needs)");
    return address;
}

}  // namespace engine
