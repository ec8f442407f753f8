/*
 * Keeps a list of callbacks and asks them in the order they were added for pictures to lay over
 * the screen, dropping those that cannot be drawn.
 */
#include "Engine/Render/ScreenOverlays.h"

#include <algorithm>

namespace engine {

ScreenOverlays::SourceId ScreenOverlays::Add(Source source) {
    sources_.push_back({nextId_, std::move(source)});
    return nextId_++;
}

void ScreenOverlays::Remove(SourceId id) {
    std::erase_if(sources_, [id](const Entry& e) { return e.id == id; });
}

std::vector<ScreenOverlay> ScreenOverlays::Collect() const {
    std::vector<ScreenOverlay> overlays;
    for (const Entry& entry : sources_)
        entry.source(overlays);
    // A 10 by 20 picture needs at least 800 bytes. Widening to size_t first keeps the product from
    // overflowing int.
    std::erase_if(overlays, [](const ScreenOverlay& o) {
        return !o.picture || o.picture->width <= 0 || o.picture->height <= 0 ||
               o.picture->rgba.size() < static_cast<size_t>(o.picture->width) *
                                            static_cast<size_t>(o.picture->height) * 4;
    });
    return overlays;
}

}  // namespace engine
