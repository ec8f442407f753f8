/*
 * Draws a scene through a one-off OffscreenRenderer into memory or a PNG, and separately checks
 * save paths and reads image files back.
 */
#include "Engine/Render/Screenshot.h"

#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Render/ImageLibrary.h"
#include "Engine/Render/OffscreenRenderer.h"
#include "Engine/Render/SdlPtr.h"
#include "Engine/Render/SurfacePicture.h"

namespace engine {

std::optional<Picture> RenderToPicture(Engine& engine, RenderOptions options) {
    OffscreenRenderer renderer(std::move(options));
    if (!renderer.Draw(engine))
        return std::nullopt;
    return renderer.Read();
}

bool RenderToPng(Engine& engine, const std::filesystem::path& path) {
    OffscreenRenderer renderer;
    return renderer.Draw(engine) && renderer.SavePng(path);
}

std::string PictureTargetProblem(const std::filesystem::path& path) {
    std::filesystem::path partial = path;
    partial += ".partial";
    // The sibling name is checked too: for shot.png that is shot.png.partial.
    for (const auto& file : {path, partial}) {
        std::error_code ec;
        // symlink_status looks at the link itself, where status would follow it and report a link
        // to a regular file as regular. A missing file passes.
        const auto status = std::filesystem::symlink_status(file, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            return file.string() + " is there and is not a regular file; not replacing it";
    }
    return {};
}

std::optional<Picture> LoadPicture(const std::filesystem::path& path) {
    SdlPtr<SDL_Surface> loaded(Image().Load(path.c_str()));
    if (!loaded) {
        // SDL_image reports its failures through SDL's own error string.
        Log::Warning("Cannot read the picture " + path.string() + ": " + Sdl().GetError());
        return std::nullopt;
    }
    return SurfacePicture(*loaded);
}

}  // namespace engine
