#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "Engine/Window/TextCache.h"

namespace engine {

class Engine;

// An RGBA picture, rows from the top (as images are stored, not as screen points count).
struct Picture {
    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Pixel&) const = default;
    };

    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // Outside the picture: a transparent black pixel.
    Pixel At(int x, int yFromTop) const;
};

// Renders the scene as it stands (no frame is run) with the software renderer, so it works with
// no display at all. Nothing when the screen size is unusable or SDL cannot make a surface.
std::optional<Picture> RenderToPicture(Engine& engine, FontFiles fonts = {});
// The same picture saved as PNG. The file is replaced whole or not at all.
bool RenderToPng(Engine& engine, const std::filesystem::path& path);
// Reads an image file back (PNG and the other formats SDL_image knows).
std::optional<Picture> LoadPicture(const std::filesystem::path& path);

}  // namespace engine
