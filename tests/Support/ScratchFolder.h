#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>

#include "Engine/Core/Log.h"

// For suites that work on real files: a fresh folder per test, with the log's echo off so the
// warnings those tests provoke on purpose stay out of the output. Base is open so parameterised
// suites can use it too.
template <class Base = ::testing::Test>
class ScratchFolderTest : public Base {
  protected:
    explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        engine::Log::SetEcho(false);
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        engine::Log::SetEcho(true);
    }

    std::filesystem::path folder_;

  private:
    std::string prefix_;
};
