#include "Engine/Render/OffscreenRenderer.h"

#include <string>
#include <system_error>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/ImageLibrary.h"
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
    // The caller's pixels the surface draws on, or nothing when the surface has its own.
    void* pixels = nullptr;
    SdlPtr<SDL_Surface> surface;
    SdlPtr<SDL_Renderer> renderer;
    std::unique_ptr<SceneRenderer> scene;
};

OffscreenRenderer::OffscreenRenderer(RenderOptions options) : options_(std::move(options)) {}

OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::Fits(int width, int height, void* pixels, int pitch) const {
    return target_ && target_->surface->w == width && target_->surface->h == height &&
           target_->pixels == pixels && (!pixels || target_->surface->pitch == pitch);
}

bool OffscreenRenderer::Prepare(int width, int height, void* pixels, int pitch) {
    if (Fits(width, height, pixels, pitch))
        return true;
    target_.reset();
    drawn_ = false;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        Log::Warning("No picture: the screen size " + std::to_string(width) + "x" +
                     std::to_string(height) + " cannot be drawn");
        return false;
    }
    auto target = std::make_unique<Target>();
    target->pixels = pixels;
    target->surface.reset(
        pixels
            ? Sdl().CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, kDrawingFormat)
            : Sdl().CreateRGBSurfaceWithFormat(0, width, height, 32, kDrawingFormat));
    if (target->surface)
        target->renderer.reset(Sdl().CreateSoftwareRenderer(target->surface.get()));
    if (!target->renderer) {
        Log::Warning(std::string("No picture: no software renderer: ") + Sdl().GetError());
        return false;
    }
    target->scene =
        std::make_unique<SceneRenderer>(target->renderer.get(), options_, target->surface.get());
    target_ = std::move(target);
    return true;
}

bool OffscreenRenderer::Draw(Engine& engine) {
    return DrawInto(engine, nullptr, 0);
}

bool OffscreenRenderer::DrawInto(Engine& engine, void* pixels, int pitch) {
    if (!Prepare(engine.input().screenWidth, engine.input().screenHeight, pixels, pitch))
        return false;
    target_->scene->Draw(engine);
    // The renderer queues its drawing; the surface holds the picture only once it has run.
    Sdl().RenderFlush(target_->renderer.get());
    drawn_ = true;
    return true;
}

uint64_t OffscreenRenderer::Fingerprint(Engine& engine) {
    const int width = engine.input().screenWidth, height = engine.input().screenHeight;
    // Nothing is drawn: a target of the size will do, on whichever pixels it draws.
    const bool fits = target_ && target_->surface->w == width && target_->surface->h == height;
    if (!fits && !Prepare(width, height))
        return 0;
    return target_->scene->Fingerprint(engine);
}

std::optional<Picture> OffscreenRenderer::Read() const {
    if (!drawn_)
        return std::nullopt;
    return SurfacePicture(*target_->surface);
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
    if (Image().SavePNG(target_->surface.get(), partial.c_str()) != 0) {
        Log::Warning("Cannot save the picture " + path.string() + ": " + Sdl().GetError());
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
