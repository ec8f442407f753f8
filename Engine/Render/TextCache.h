#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "Engine/Platform/MappedFile.h"
#include "Engine/Render/RenderOptions.h"
#include "Engine/Render/SdlPtr.h"
#include "Engine/UI/Graphic.h"

namespace engine {

// Rendered texts as textures, kept while they are drawn: a label costs a font render only when
// its text, size or colour changes. Textures carry the colour itself, which the software
// renderer blits several times faster than a white texture tinted at draw time; opacity is left
// to the draw, so a fading label does not make a new texture every frame.
class TextCache {
  public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };

    TextCache(SDL_Renderer* renderer, FontFiles fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text at this pixel size in this colour (its alpha is ignored), or nothing when it
    // cannot be drawn (no font, empty text).
    std::optional<Entry> Get(const std::string& text, int pixelSize, bool bold,
                             TextAlignment alignment, SDL_Color colour);
    // Forgets the textures not used since the previous call once there are many.
    void EndFrame();
    size_t size() const { return entries_.size(); }

  private:
    struct Cached {
        SdlPtr<SDL_Texture> texture;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    TTF_Font* Font(int pixelSize, bool bold);
    const MappedFile& FontFile(bool bold);
    Cached Render(const std::string& text, int pixelSize, bool bold, TextAlignment alignment,
                  SDL_Color colour);

    SDL_Renderer* renderer_;
    FontFiles files_;
    bool ttfReady_ = false;
    bool warnedFont_ = false;
    // Each font file is opened once, on its first text, and every size is opened from its
    // mapping: opening the file again for each size cost hundreds of small reads and seeks.
    // Declared before the fonts, which read it until they are closed.
    std::map<bool, std::unique_ptr<MappedFile>> fontFiles_;
    // One font of each face, set to the size of the text at hand: opening a face again for each
    // size parsed its tables and built its shaper every time, where a new size only scales it.
    struct SizedFont {
        SdlPtr<TTF_Font> font;
        int pixelSize = 0;
    };
    std::map<bool, SizedFont> fonts_;
    std::unordered_map<std::string, Cached> entries_;
    uint64_t frame_ = 1;
};

}  // namespace engine
