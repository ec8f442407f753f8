#include "Engine/Render/OffscreenRenderer.h"

#include <SDL_image.h>

#include <string>
#include <system_error>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/SceneRenderer.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/Render/SdlPtr.h"
#include "Engine/Render/SurfacePicture.h"

namespace engine {
namespace {

// The largest texture side renderers accept; a bigger screen is a mistake, not a picture, and
// would ask for gigabytes.
constexpr int kLargestSide = 16384;
// The format SDL's software renderer has fast blending paths for (others go pixel by pixel
// through a generic colour conversion, several times slower).
constexpr Uint32 kDrawingFormat = SDL_PIXELFORMAT_ARGB8888;

}  // namespace

// Members are destroyed from the last up: the scene's textures before their renderer, the
// renderer before the surface it draws on.
struct OffscreenRenderer::Target {
    SdlPtr<SDL_Surface> surface;
    SdlPtr<SDL_Renderer> renderer;
    std::unique_ptr<SceneRenderer> scene;
};

OffscreenRenderer::OffscreenRenderer(RenderOptions options) : options_(std::move(options)) {}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::Prepare(int width, int height) {
    if (target_ && target_->surface->w == width && target_->surface->h == height)
        return true;
    target_.reset();
    drawn_ = false;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        Log::Warning("No picture: the screen size " + std::to_string(width) + "x" +
                     std::to_string(height) + " cannot be drawn");
        return false;
    }
    auto target = std::make_unique<Target>();
    target->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kDrawingFormat));
    if (target->surface)
        target->renderer.reset(SDL_CreateSoftwareRenderer(target->surface.get()));
    if (!target->renderer) {
        Log::Warning(std::string("No picture: no software renderer: ") + SDL_GetError());
        return false;
    }
    target->scene =
        std::make_unique<SceneRenderer>(target->renderer.get(), options_, target->surface.get());
    target_ = std::move(target);
    return true;
}

bool OffscreenRenderer::Draw(Engine& engine) {
    if (!Prepare(engine.input().screenWidth, engine.input().screenHeight))
        return false;
    target_->scene->Draw(engine);
    // The renderer queues its drawing; the surface holds the picture only once it has run.
    SDL_RenderFlush(target_->renderer.get());
    drawn_ = true;
    return true;
}

uint64_t OffscreenRenderer::Fingerprint(Engine& engine) {
    if (!Prepare(engine.input().screenWidth, engine.input().screenHeight))
        return 0;
    return target_->scene->Fingerprint(engine);
}

std::optional<Picture> OffscreenRenderer::Read() const {
    if (!drawn_)
        return std::nullopt;
    return SurfacePicture(*target_->surface);
}

bool OffscreenRenderer::Upload(SDL_Texture* texture) const {
    return drawn_ && SDL_UpdateTexture(texture, nullptr, target_->surface->pixels,
                                       target_->surface->pitch) == 0;
}

int OffscreenRenderer::width() const {
    return target_ ? target_->surface->w : 0;
}

int OffscreenRenderer::height() const {
    return target_ ? target_->surface->h : 0;
}

bool OffscreenRenderer::SavePng(const std::filesystem::path& path) const {
    if (!drawn_)
        return false;
    if (const std::string problem = PictureTargetProblem(path); !problem.empty()) {
        Log::Warning("Cannot save the picture " + path.string() + ": " + problem);
        return false;
    }
    // Written beside the target and renamed over it, so a failed write never leaves half a file.
    std::filesystem::path partial = path;
    partial += ".partial";
    std::error_code error;
    if (IMG_SavePNG(target_->surface.get(), partial.c_str()) != 0) {
        Log::Warning("Cannot save the picture " + path.string() + ": " + IMG_GetError());
        std::filesystem::remove(partial, error);
        return false;
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        Log::Warning("Cannot save the picture " + path.string() + ": " + error.message());
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

}  // namespace engine
