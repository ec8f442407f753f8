#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "Engine/Render/Picture.h"
#include "Engine/Render/RenderOptions.h"

namespace engine {

class Engine;

// The scene drawn by SDL's software renderer into a picture in memory: no window, no display,
// not even SDL's video system. It keeps its text textures between draws, so drawing again is
// as cheap as a window frame.
class OffscreenRenderer {
  public:
    explicit OffscreenRenderer(RenderOptions options = {});
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // Draws the scene as it stands (no frame is run) at the engine's screen size. False, with a
    // warning, when that size is unusable or SDL cannot make a surface.
    bool Draw(Engine& engine);
    // Changes whenever Draw would draw another picture (see SceneRenderer::Fingerprint); 0
    // when nothing can be drawn.
    uint64_t Fingerprint(Engine& engine);
    // The last picture drawn; nothing before the first successful Draw.
    std::optional<Picture> Read() const;
    // The last picture drawn as a PNG file, replaced whole or not at all.
    bool SavePng(const std::filesystem::path& path) const;
    // Draws as Draw does, but into ARGB8888 pixels the caller owns, of the engine's screen size
    // with `pitch` bytes a row (a window's streaming texture, locked): the picture is made where
    // it is shown, with no picture of its own to fill and copy. While the same pixels come back,
    // the text textures are kept as with Draw.
    bool DrawInto(Engine& engine, void* pixels, int pitch);
    int width() const;
    int height() const;

  private:
    struct Target;
    // A target of this size, on the caller's pixels when given, else on a surface of its own.
    bool Prepare(int width, int height, void* pixels = nullptr, int pitch = 0);
    bool Fits(int width, int height, void* pixels, int pitch) const;

    RenderOptions options_;
    std::unique_ptr<Target> target_;
    bool drawn_ = false;
};

}  // namespace engine
