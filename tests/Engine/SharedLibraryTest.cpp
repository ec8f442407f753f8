#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Platform/SharedLibrary.h"

namespace engine {
namespace {

// What the lazily opened libraries rest on: a system library found by its soname, and its
// functions called through the pointers Bind gives.
TEST(SharedLibrary, BindsARealLibrarysFunctionsByName) {
    const SharedLibrary zlib("libz.so.1");
    const char* (*version)() = nullptr;
    zlib.Bind(version, "zlibVersion");
    ASSERT_NE(version, nullptr);
    // The very library the engine links for its streams: the same one, not a second copy.
    EXPECT_EQ(version, &zlibVersion);
    EXPECT_STREQ(version(), zlibVersion());
    uLong (*checksum)(uLong, const Bytef*, uInt) = nullptr;
    zlib.Bind(checksum, "crc32");
    const std::string text = "coin stacks";
    EXPECT_EQ(
        checksum(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())),
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

TEST(SharedLibrary, WhatCannotBeHadIsRefusedNamingIt) {
    struct Case {
        const char* soname;
        const char* function;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {"libno-such-library.so.7", nullptr, {"libno-such-library.so.7"}},
        {"libz.so.1", "no_such_function", {"libz.so.1", "no_such_function"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        try {
            const SharedLibrary library(c.soname);
            void (*function)() = nullptr;
            library.Bind(function, c.function);
            ADD_FAILURE() << "nothing was refused";
        } catch (const std::runtime_error& e) {
            for (const std::string& name : c.named)
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace engine
