/*
 * Turns strings into textures and keeps them for reuse. Get builds a key from everything that
 * shapes the picture and calls Render on a miss, which takes a font from Font, opened on first
 * need. Each lookup stamps its entry with the current frame number, and EndFrame uses the stamps
 * to drop idle entries, so it belongs after a frame's last draw. The cache owns the textures it
 * hands out; a pointer from Get should not be kept past EndFrame.
 */
#include "Engine/Render/TextCache.h"

#include <algorithm>

#include "Engine/Core/Log.h"

namespace engine {
namespace {

// Enough for every label of a busy screen; beyond it the unused ones go.
constexpr size_t kKeepEntries = 512;
constexpr int kMaxPixelSize = 400;

// The letter after the size ends the number, the alignment and colour take a fixed four
// characters, and the text comes last, so different inputs cannot run together into one key. Bold
// at size 24 starts with "24b".
std::string KeyOf(const std::string& text, int pixelSize, bool bold, TextAlignment alignment,
                  SDL_Color colour) {
    std::string key = std::to_string(pixelSize);
    key += bold ? 'b' : 'r';
    key += static_cast<char>('0' + static_cast<int>(alignment));
    key += {static_cast<char>(colour.r), static_cast<char>(colour.g), static_cast<char>(colour.b)};
    key += text;
    return key;
}

int WrapAlignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case TextAlignment::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlignment::Center:
            break;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontFiles fonts)
    : renderer_(renderer), files_(std::move(fonts)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_)
        Log::Warning(std::string("Texts are not drawn: the font library did not start: ") +
                     TTF_GetError());
}

// Members would otherwise be destroyed after this body, closing the fonts after TTF_Quit. Quit is
// called only to match a successful TTF_Init.
TextCache::~TextCache() {
    entries_.clear();
    fonts_.clear();
    if (ttfReady_)
        TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    // A failed open leaves the slot null, so a later call for it tries again, but only the first
    // failure is logged.
    auto& slot = fonts_[{pixelSize, bold}];
    if (!slot) {
        const auto& path = bold ? files_.bold : files_.regular;
        slot.reset(TTF_OpenFont(path.c_str(), pixelSize));
        if (!slot && !warnedFont_) {
            warnedFont_ = true;
            Log::Warning("Texts are not drawn: cannot open the font " + path.string() + ": " +
                         TTF_GetError());
        }
    }
    return slot.get();
}

TextCache::Cached TextCache::Render(const std::string& text, int pixelSize, bool bold,
                                    TextAlignment alignment, SDL_Color colour) {
    Cached cached;
    TTF_Font* font = Font(pixelSize, bold);
    if (!font)
        return cached;
    // KeyOf leaves alpha out, so the texture must not depend on it.
    colour.a = 255;
    SdlPtr<SDL_Surface> surface;
    // Fonts are shared between texts of the same size and weight, so the multi-line path sets the
    // alignment again before each render.
    if (text.find('\n') == std::string::npos) {
        surface.reset(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
    } else {
        // Width 0 breaks lines only at the newlines the text itself has.
        TTF_SetFontWrappedAlign(font, WrapAlignment(alignment));
        surface.reset(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), colour, 0));
    }
    if (!surface)
        return cached;
    cached.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    cached.width = surface->w;
    cached.height = surface->h;
    return cached;
}

std::optional<TextCache::Entry> TextCache::Get(const std::string& text, int pixelSize, bool bold,
                                               TextAlignment alignment, SDL_Color colour) {
    if (!ttfReady_ || text.empty() || pixelSize < 1)
        return std::nullopt;
    // Clamping before the key is built lets sizes 400 and 900 share one entry.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    const std::string key = KeyOf(text, pixelSize, bold, alignment, colour);
    auto it = entries_.find(key);
    if (it == entries_.end())
        // A text that cannot be rendered is remembered too, so it is not retried every frame.
        it = entries_.emplace(key, Render(text, pixelSize, bold, alignment, colour)).first;
    it->second.lastUsed = frame_;
    if (!it->second.texture)
        return std::nullopt;
    return Entry{it->second.texture.get(), it->second.width, it->second.height};
}

void TextCache::EndFrame() {
    // With 512 entries nothing goes; with 513, those not stamped this frame do. This must precede
    // the increment, or every entry would look unused.
    if (entries_.size() > kKeepEntries)
        std::erase_if(entries_, [&](const auto& e) { return e.second.lastUsed != frame_; });
    ++frame_;
}

}  // namespace engine
