#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Engine/Render/Picture.h"
#include "Engine/Render/RenderOptions.h"

namespace engine {

class Engine;

// The scene as it stands, drawn offscreen (see OffscreenRenderer). Nothing, with a warning, when
// the screen size is unusable or SDL cannot make a surface.
std::optional<Picture> RenderToPicture(Engine& engine, RenderOptions options = {});
// The same picture saved as PNG. The file is replaced whole or not at all, and only a regular
// file is replaced (see PictureTargetProblem).
bool RenderToPng(Engine& engine, const std::filesystem::path& path);
// Empty when a picture may be saved at path, else why not: whatever is there already must be a
// regular file, since saving renames a new file over it, and renaming over a device, a pipe, a
// symlink or a folder would replace something that is no picture.
std::string PictureTargetProblem(const std::filesystem::path& path);
// Reads an image file back (PNG and the other formats SDL_image knows).
std::optional<Picture> LoadPicture(const std::filesystem::path& path);

}  // namespace engine
