#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// An RGBA picture, rows from the top (as images are stored, not as screen points count).
struct Picture {
    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Pixel&) const = default;
    };

    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // Outside the picture: a transparent black pixel.
    Pixel At(int x, int yFromTop) const {
        if (x < 0 || yFromTop < 0 || x >= width || yFromTop >= height)
            return {};
        const size_t i = (static_cast<size_t>(yFromTop) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

}  // namespace engine
