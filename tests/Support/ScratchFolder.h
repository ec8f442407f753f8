#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "Engine/Core/Log.h"
#include "Support/TempDir.h"

// For suites that work on real files: a fresh folder per test, with the log's echo off so the
// warnings those tests provoke on purpose stay out of the output. Base is open so parameterised
// suites can use it too.
template <class Base = ::testing::Test>
class ScratchFolderTest : public Base {
  protected:
    explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        engine::Log::SetEcho(false);
        scratch_ = std::make_unique<TempDir>(prefix_);
        folder_ = scratch_->path();
    }
    void TearDown() override {
        scratch_.reset();
        engine::Log::SetEcho(true);
    }

    std::filesystem::path folder_;

  private:
    std::string prefix_;
    std::unique_ptr<TempDir> scratch_;
};
