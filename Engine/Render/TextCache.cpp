/*
 * Turns strings into SDL textures through SDL_ttf and keeps them for reuse. Get looks up a key and
 * on a miss calls Render, which takes its font from Font, which opens it from the file mapped by
 * FontFile. Get stamps the entry with the current frame, and EndFrame evicts by those stamps
 * before starting the next frame, so it belongs after the frame's last Get. The cache keeps
 * ownership of the textures it hands out.
 */
#include "Engine/Render/TextCache.h"

#include <algorithm>
#include <limits>

#include "Engine/Core/Log.h"

namespace engine {
namespace {

// Enough for every label of a busy screen; beyond it the unused ones go.
constexpr size_t kKeepEntries = 512;
constexpr int kMaxPixelSize = 400;

// Size 24 in bold with alignment value 1 starts as 24b1, followed by three colour bytes and the
// text. The letter ends the digits, and the text comes last because its length varies. Alpha is
// left out since Render forces it to 255.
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
    ttfReady_ = Ttf().Init() == 0;
    if (!ttfReady_)
        Log::Warning(std::string("Texts are not drawn: the font library did not start: ") +
                     Sdl().GetError());
}

TextCache::~TextCache() {
    // Fonts have to be closed before SDL_ttf shuts down, so both maps are emptied by hand instead
    // of waiting for the members' own destruction.
    entries_.clear();
    fonts_.clear();
    if (ttfReady_)
        Ttf().Quit();
}

const MappedFile& TextCache::FontFile(bool bold) {
    auto& file = fontFiles_[bold];
    if (!file)
        file = std::make_unique<MappedFile>(bold ? files_.bold : files_.regular);
    return *file;
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    auto& [slot, size] = fonts_[bold];
    if (slot) {
        // A size that did not take leaves the font's size unknown: the next text sets its own.
        if (size != pixelSize)
            size = Ttf().SetFontSize(slot.get(), pixelSize) == 0 ? pixelSize : 0;
        return size ? slot.get() : nullptr;
    }
    size = pixelSize;
    const MappedFile& file = FontFile(bold);
    std::string problem = file.problem();
    // RWFromConstMem takes the length as an int, so a larger file could not be passed whole.
    if (file.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        problem = "the file is too big to be a font";
    } else if (!file.empty()) {
        // The stream reads the mapping in place; the font closes the stream.
        SDL_RWops* stream = Sdl().RWFromConstMem(file.data(), static_cast<int>(file.size()));
        slot.reset(stream ? Ttf().OpenFontRW(stream, 1, pixelSize) : nullptr);
        if (!slot)
            problem = Sdl().GetError();
    }
    // A failed open leaves the slot empty, so a later text tries again, but the warning is logged
    // once for both faces together.
    if (!slot && !warnedFont_) {
        warnedFont_ = true;
        const auto& path = bold ? files_.bold : files_.regular;
        Log::Warning("Texts are not drawn: cannot open the font " + path.string() + ": " + problem);
    }
    return slot.get();
}

TextCache::Cached TextCache::Render(const std::string& text, int pixelSize, bool bold,
                                    TextAlignment alignment, SDL_Color colour) {
    Cached cached;
    TTF_Font* font = Font(pixelSize, bold);
    if (!font)
        return cached;
    colour.a = 255;
    SdlPtr<SDL_Surface> surface;
    if (text.find('\n') == std::string::npos) {
        surface.reset(Ttf().RenderUTF8_Blended(font, text.c_str(), colour));
    } else {
        // Width 0 breaks lines only at the newlines the text itself has.
        Ttf().SetFontWrappedAlign(font, WrapAlignment(alignment));
        surface.reset(Ttf().RenderUTF8_Blended_Wrapped(font, text.c_str(), colour, 0));
    }
    if (!surface)
        return cached;
    // This may fail too; the texture then stays empty and Get returns nothing for the entry.
    cached.texture.reset(Sdl().CreateTextureFromSurface(renderer_, surface.get()));
    cached.width = surface->w;
    cached.height = surface->h;
    return cached;
}

std::optional<TextCache::Entry> TextCache::Get(const std::string& text, int pixelSize, bool bold,
                                               TextAlignment alignment, SDL_Color colour) {
    if (!ttfReady_ || text.empty() || pixelSize < 1)
        return std::nullopt;
    // Clamped before the key is built, so sizes 500 and 900 share the entry for 400.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    const std::string key = KeyOf(text, pixelSize, bold, alignment, colour);
    auto it = entries_.find(key);
    if (it == entries_.end())
        // A text that cannot be rendered is remembered too, so it is not retried every frame.
        it = entries_.emplace(key, Render(text, pixelSize, bold, alignment, colour)).first;
    // New entries need the stamp as well: their lastUsed starts at 0, while frame_ starts at 1.
    it->second.lastUsed = frame_;
    if (!it->second.texture)
        return std::nullopt;
    return Entry{it->second.texture.get(), it->second.width, it->second.height};
}

void TextCache::EndFrame() {
    // With 512 entries or fewer nothing goes. Above that only this frame's entries stay, so a very
    // busy frame can remain over the limit.
    if (entries_.size() > kKeepEntries)
        std::erase_if(entries_, [&](const auto& e) { return e.second.lastUsed != frame_; });
    // Advancing before the eviction would make every entry look unused.
    ++frame_;
}

}  // namespace engine
