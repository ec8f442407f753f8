/*
 * Copies each collected overlay's picture to the screen through a texture kept for its place in
 * the list. Draw either folds the overlay into the painter's fingerprint or asks TextureFor for an
 * up-to-date texture and copies that.
 */
#include "Engine/Render/OverlayPainter.h"

#include "Engine/Core/Engine.h"
#include "Engine/Render/Painter.h"
#include "Engine/Render/ScreenOverlays.h"

namespace engine {

void OverlayPainter::Draw(Engine& engine, int screenHeight, Painter& painter) {
    const std::vector<ScreenOverlay> overlays = engine.GetService<ScreenOverlays>().Collect();
    // Slots go by position in the list, so a shorter list destroys the textures past its end.
    slots_.resize(overlays.size());
    for (size_t i = 0; i < overlays.size(); ++i) {
        const ScreenOverlay& overlay = overlays[i];
        const Rect& r = overlay.screenRect;
        const auto picture = reinterpret_cast<uintptr_t>(overlay.picture.get());
        if (painter.Folded(r.x, r.y, r.width, r.height, picture, overlay.version))
            continue;
        SDL_Texture* texture = TextureFor(slots_[i], overlay);
        if (!texture)
            continue;
        // screenRect counts y from the bottom, SDL from the top: on a 600-pixel screen, y 10 with
        // height 100 starts at row 490.
        const SDL_FRect dst{r.x, screenHeight - r.y - r.height, r.width, r.height};
        Sdl().RenderCopyF(renderer_, texture, nullptr, &dst);
    }
}

SDL_Texture* OverlayPainter::TextureFor(Slot& slot, const ScreenOverlay& overlay) {
    const Picture& picture = *overlay.picture;
    if (slot.texture && slot.picture == &picture && slot.version == overlay.version)
        return slot.texture.get();
    // A new picture of the same size reuses the texture; only a new size needs another one.
    if (!slot.texture || slot.width != picture.width || slot.height != picture.height) {
        slot.texture.reset(Sdl().CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                               SDL_TEXTUREACCESS_STATIC, picture.width,
                                               picture.height));
        if (!slot.texture)
            return nullptr;
        // The page is opaque: copying it is cheaper than blending it.
        Sdl().SetTextureBlendMode(slot.texture.get(), SDL_BLENDMODE_NONE);
        slot.width = picture.width;
        slot.height = picture.height;
    }
    if (Sdl().UpdateTexture(slot.texture.get(), nullptr, picture.rgba.data(), picture.width * 4) !=
        0)
        return nullptr;
    // Recorded only after the upload succeeded, so a failed one is tried again at the next Draw.
    slot.picture = &picture;
    slot.version = overlay.version;
    return slot.texture.get();
}

}  // namespace engine
