#include "Engine/Render/TextPainter.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Below this a label is a smudge; it is left out rather than rendered unreadable.
constexpr float kSmallestPixelSize = 3;
// Above this a glyph is bigger than any screen; such sizes come from bad data, not design.
constexpr float kLargestPixelSize = 400;

int PixelSize(float size) {
    return static_cast<int>(std::lround(std::min(size, kLargestPixelSize)));
}

SDL_Color Opaque(Color c) {
    auto channel = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {channel(c.r), channel(c.g), channel(c.b), 255};
}

// The texture has the colour already; only the opacity is left to the draw.
Color OpacityOf(Color c) {
    return {1, 1, 1, c.a};
}

}  // namespace

void TextPainter::DrawInRect(const Text& text, PixelRect rect, float pixelSize, Color color) {
    if (!std::isfinite(pixelSize) || pixelSize < kSmallestPixelSize)
        return;
    // Where and how big the text lands follows from these alone: no need to look it up.
    if (painter_.Folded(rect, PixelSize(pixelSize), text.bold, text.alignment, color)) {
        painter_.NoteContent(text.text);
        return;
    }
    const auto entry =
        cache_.Get(text.text, PixelSize(pixelSize), text.bold, text.alignment, Opaque(color));
    if (!entry)
        return;
    float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    if (rect.w >= 1 && w > rect.w) {
        h *= rect.w / w;
        w = rect.w;
    }
    float x = rect.x + (rect.w - w) / 2;
    if (text.alignment == TextAlignment::Left)
        x = rect.x;
    else if (text.alignment == TextAlignment::Right)
        x = rect.x + rect.w - w;
    painter_.DrawTexture(entry->texture, {x, rect.y + (rect.h - h) / 2, w, h}, OpacityOf(color));
}

void TextPainter::DrawCentred(const Text& text, PixelPoint centre, float pixelSize, Color color) {
    if (!std::isfinite(pixelSize) || pixelSize < kSmallestPixelSize)
        return;
    if (painter_.Folded(centre, PixelSize(pixelSize), text.bold, color)) {
        painter_.NoteContent(text.text);
        return;
    }
    const auto entry = cache_.Get(text.text, PixelSize(pixelSize), text.bold, TextAlignment::Center,
                                  Opaque(color));
    if (!entry)
        return;
    const float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    painter_.DrawTexture(entry->texture, {centre.x - w / 2, centre.y - h / 2, w, h},
                         OpacityOf(color));
}

}  // namespace engine
