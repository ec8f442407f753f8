/*
 * Draws the scene into a surface in memory and hands the pixels on as a Picture or a PNG file;
 * LoadPicture goes the other way, from a file to a Picture. RenderToSurface does the drawing for
 * both outputs, and CopyPixels serves RenderToPicture and LoadPicture, which both give it RGBA32
 * surfaces. Failures are logged where they happen and come back as a null surface, an empty
 * optional or false.
 */
#include "Engine/Window/Screenshot.h"

#include <SDL_image.h>

#include <cstring>
#include <system_error>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Window/SceneRenderer.h"
#include "Engine/Window/SdlPtr.h"

namespace engine {
namespace {

// The largest texture side renderers accept; a bigger screen is a mistake, not a picture, and
// would ask for gigabytes.
constexpr int kLargestSide = 16384;

SdlPtr<SDL_Surface> MakeSurface(int width, int height) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        Log::Warning("No picture: the screen size " + std::to_string(width) + "x" +
                     std::to_string(height) + " cannot be drawn");
        return nullptr;
    }
    SdlPtr<SDL_Surface> surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface)
        Log::Warning(std::string("No picture: cannot make a surface: ") + SDL_GetError());
    return surface;
}

SdlPtr<SDL_Surface> RenderToSurface(Engine& engine, FontFiles fonts) {
    auto surface = MakeSurface(engine.input().screenWidth, engine.input().screenHeight);
    if (!surface)
        return nullptr;
    // The renderer draws straight into the surface's memory, so the surface has to outlive it.
    SdlPtr<SDL_Renderer> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) {
        Log::Warning(std::string("No picture: no software renderer: ") + SDL_GetError());
        return nullptr;
    }
    {
        SceneRenderer scene(renderer.get(), std::move(fonts));
        scene.Draw(engine);
        // SDL may queue draw calls; flushing carries them out, so the surface holds the finished
        // picture when it is returned.
        SDL_RenderFlush(renderer.get());
    }
    return surface;
}

Picture CopyPixels(SDL_Surface& surface) {
    Picture picture{surface.w, surface.h, {}};
    picture.rgba.resize(static_cast<size_t>(surface.w) * surface.h * 4);
    SDL_LockSurface(&surface);
    const auto* pixels = static_cast<const uint8_t*>(surface.pixels);
    // The pitch may exceed width times four, so rows are copied one at a time to leave the padding
    // out.
    for (int y = 0; y < surface.h; ++y)
        std::memcpy(&picture.rgba[static_cast<size_t>(y) * surface.w * 4],
                    pixels + y * surface.pitch, static_cast<size_t>(surface.w) * 4);
    SDL_UnlockSurface(&surface);
    return picture;
}

}  // namespace

Picture::Pixel Picture::At(int x, int yFromTop) const {
    if (x < 0 || yFromTop < 0 || x >= width || yFromTop >= height)
        return {};
    // Four bytes per pixel: in a picture 10 wide, x = 3 and yFromTop = 2 give (2 * 10 + 3) * 4 =
    // 92.
    const size_t i = (static_cast<size_t>(yFromTop) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::optional<Picture> RenderToPicture(Engine& engine, FontFiles fonts) {
    auto surface = RenderToSurface(engine, std::move(fonts));
    if (!surface)
        return std::nullopt;
    return CopyPixels(*surface);
}

bool RenderToPng(Engine& engine, const std::filesystem::path& path) {
    auto surface = RenderToSurface(engine, {});
    if (!surface)
        return false;
    // Written beside the target and renamed over it, so a failed write never leaves half a file.
    std::filesystem::path partial = path;
    // The suffix keeps the partial file in the target's own directory, so the rename need not
    // cross file systems.
    partial += ".partial";
    if (IMG_SavePNG(surface.get(), partial.c_str()) != 0) {
        Log::Warning("Cannot save the picture " + path.string() + ": " + IMG_GetError());
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        Log::Warning("Cannot save the picture " + path.string() + ": " + error.message());
        // The rename's message has been logged by now, so error may be overwritten.
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

std::optional<Picture> LoadPicture(const std::filesystem::path& path) {
    SdlPtr<SDL_Surface> loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        Log::Warning("Cannot read the picture " + path.string() + ": " + IMG_GetError());
        return std::nullopt;
    }
    // Image files decode to various pixel layouts, while CopyPixels takes four bytes per pixel as
    // they are.
    SdlPtr<SDL_Surface> rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        Log::Warning("Cannot read the picture " + path.string() + ": " + SDL_GetError());
        return std::nullopt;
    }
    return CopyPixels(*rgba);
}

}  // namespace engine
