/*
 * Checks MappedFile against real files in a temporary folder: a mapping keeps its bytes after the
 * file's name is removed, and a path that cannot be mapped gives an empty mapping, a null pointer
 * and a reason.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Platform/MappedFile.h"
#include "Support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(MappedFile, HoldsTheWholeFileAndOutlivesItsName) {
    TempDir folder("mapped-file");
    const fs::path file = folder.path() / "bytes";
    std::string bytes(100'000, '\0');
    // The pattern repeats every 251 bytes, which does not line up with 4096-byte pages: byte 4096
    // holds 58 where byte 0 holds 0, so a page mapped from the wrong offset fails the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(file, std::ios::binary) << bytes;
    const MappedFile mapped(file);
    ASSERT_EQ(mapped.size(), bytes.size()) << mapped.problem();
    EXPECT_TRUE(mapped.problem().empty());
    // Replaced or removed afterwards, as a package upgrade does, the file read stays readable.
    fs::remove(file);
    EXPECT_EQ(std::memcmp(mapped.data(), bytes.data(), bytes.size()), 0);
}

TEST(MappedFile, WhatIsNoFileToMapIsEmptyWithAReason) {
    TempDir folder("mapped-file");
    struct Case {
        const char* what;
        std::function<fs::path()> make;
    };
    const std::vector<Case> cases = {
        {"missing", [&] { return folder.path() / "missing"; }},
        {"empty",
         [&] {
             // The unnamed stream closes at the end of the statement, leaving a file of zero
             // bytes.
             std::ofstream(folder.path() / "empty");
             return folder.path() / "empty";
         }},
        {"a folder", [&] { return folder.path(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MappedFile mapped(c.make());
        EXPECT_TRUE(mapped.empty());
        EXPECT_EQ(mapped.data(), nullptr);
        EXPECT_FALSE(mapped.problem().empty());
    }
}

}  // namespace
}  // namespace engine
