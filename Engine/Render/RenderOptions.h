#pragma once

#include <filesystem>

namespace engine {

// The typefaces texts are drawn in.
struct FontFiles {
    std::filesystem::path regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::filesystem::path bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// How filled shapes reach the renderer. Triangles (SDL_RenderGeometry) suit GPU renderers. SDL's
// software triangle filler tests every pixel of each triangle's bounding box, and blends through
// a temporary surface per translucent triangle, so there shapes are cut into one-pixel rows and
// filled as rectangles instead: the same pixels, several times faster.
enum class PolygonFill { Automatic, Triangles, Rows };

struct RenderOptions {
    FontFiles fonts;
    PolygonFill fill = PolygonFill::Automatic;
};

}  // namespace engine
