#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProcessRun.h"

namespace {

// The libraries only some runs need are opened when first used, not at start: a headless run
// that only reads its settings loads none of them, and each run loads exactly those its commands
// use. The dynamic loader names every library it maps when asked to (LD_DEBUG=files).
class LazyLibraries : public ::testing::Test {
  protected:
    LazyLibraries() { setenv("LD_DEBUG", "files", 1); }
    ~LazyLibraries() override { unsetenv("LD_DEBUG"); }

    ProcessResult Run(const std::string& script) {
        return RunGame({"--headless", "--no-webview", "--data-dir", data_.path().string(), "--seed",
                        "1", "--script", "-"},
                       script);
    }
    static bool Loaded(const ProcessResult& run, const std::string& soname) {
        return run.err.find("file=" + soname) != std::string::npos;
    }

    TempDir data_;
};

TEST_F(LazyLibraries, EachRunLoadsOnlyTheLibrariesItsCommandsUse) {
    const std::string curl = "libcurl.so.4", sdl = "libSDL2-2.0.so.0",
                      fonts = "libSDL2_ttf-2.0.so.0", images = "libSDL2_image-2.0.so.0",
                      sound = "libSDL2_mixer-2.0.so.0";
    const std::string picture = (data_.path() / "frame.png").string();
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> loaded, notLoaded;
    };
    const std::vector<Case> cases = {
        {"a settings dump", "dump settings\n", {}, {curl, sdl, fonts, images, sound}},
        {"a picture of the first frame",
         "screenshot " + picture + "\n",
         {sdl, fonts, images},
         {curl, sound}},
        {"frames, whose connection check goes to the network", "frames 3\n", {curl}, {sound}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult run = Run(c.script);
        ASSERT_EQ(run.status, 0) << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000
                                                                         : 0);
        // The loader speaks: a run that names none of these is no proof of anything.
        ASSERT_TRUE(Loaded(run, "libsqlite3.so.0")) << "the loader told nothing";
        for (const std::string& library : c.loaded)
            EXPECT_TRUE(Loaded(run, library)) << library << " was not loaded";
        for (const std::string& library : c.notLoaded)
            EXPECT_FALSE(Loaded(run, library)) << library << " was loaded";
    }
    EXPECT_TRUE(std::filesystem::exists(picture)) << "the picture was not drawn";
}

}  // namespace
