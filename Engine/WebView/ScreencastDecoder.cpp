/*
 * Turns a Base64 JPEG into a picture of tightly packed RGBA bytes; a step that fails gives null
 * instead.
 */
#include "Engine/WebView/ScreencastDecoder.h"

#include <cstring>

#include "Engine/Core/Log.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Render/ImageLibrary.h"
#include "Engine/Render/SdlPtr.h"

namespace engine {

std::shared_ptr<const Picture> ScreencastDecoder::Decode(const std::string& base64) {
    // Runs once, on the first call; a failure is remembered, so every later picture is skipped
    // too.
    static const bool ready = (Image().Init(IMG_INIT_JPG) & IMG_INIT_JPG) != 0;
    const std::optional<std::string> bytes = Base64::Decode(base64);
    if (!ready || !bytes || bytes->empty()) {
        Log::Warning("WebView: a page picture that is not Base64 or no JPEG reader; skipped");
        return nullptr;
    }
    // The stream reads straight from bytes without a copy, so bytes must outlive the load.
    SDL_RWops* stream = Sdl().RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // The 1 makes the load close the stream, even when it fails.
    SdlPtr<SDL_Surface> decoded(stream ? Image().Load_RW(stream, 1) : nullptr);
    if (!decoded) {
        Log::Warning(std::string("WebView: a page picture could not be read: ") + Sdl().GetError());
        return nullptr;
    }
    SdlPtr<SDL_Surface> rgba(Sdl().ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba)
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = rgba->w;
    picture->height = rgba->h;
    picture->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    // Row by row, because pitch may exceed width * 4: three pixels fill 12 bytes, and any padding
    // after them is left out.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(picture->rgba.data() + y * row, source + static_cast<size_t>(y) * rgba->pitch,
                    row);
    return picture;
}

}  // namespace engine
