#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Render/Picture.h"
#include "Engine/UI/Canvas.h"

namespace engine {

class Engine;

// A picture shown above the whole scene on a rectangle of the screen, as a phone shows a native
// view over the game: the window and the offscreen renderer draw it after everything else.
struct ScreenOverlay {
    Rect screenRect;  // bottom-left corner, screen pixels
    std::shared_ptr<const Picture> picture;
    // Changes whenever the picture does, so a renderer uploads it again only then.
    uint64_t version = 0;
};

// The engine's list of overlay sources, asked in the draw step for what to show now; later
// sources are drawn on top.
class ScreenOverlays {
  public:
    using Source = std::function<void(std::vector<ScreenOverlay>&)>;
    using SourceId = uint64_t;

    explicit ScreenOverlays(Engine& /*engine*/) {}

    SourceId Add(Source source);
    void Remove(SourceId id);
    std::vector<ScreenOverlay> Collect() const;

  private:
    struct Entry {
        SourceId id;
        Source source;
    };
    std::vector<Entry> sources_;
    SourceId nextId_ = 1;
};

}  // namespace engine
