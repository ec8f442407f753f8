#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Notices.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"

namespace engine {
class Engine;
}

// Shows the engine's notices to the player: a banner across the top of the screen, above every
// canvas, while any is current, and each new one once through a report callback (a headless
// run prints it on standard error). It polls once a frame; the banner is made on first need,
// so a scene without notices has no extra objects.
class NoticeBanner {
  public:
    using Report = std::function<void(const std::string& text)>;
    explicit NoticeBanner(Report report = {}) : report_(std::move(report)) {}

    // Hooks into a new engine (at every launch); notices already reported stay reported.
    void Attach(engine::Engine& engine);

    // Reports the notices not reported yet, without an engine (after the last frame).
    void ReportNew();

    static constexpr const char* kObjectName = "NoticeBanner";

  private:
    void Refresh(engine::Engine& engine);
    std::string Lines(const std::vector<engine::Notices::Notice>& notices);

    Report report_;
    std::uint64_t shownRevision_ = 0;
    std::uint64_t reportedSerial_ = 0;
    engine::Ref<engine::Text> text_;
};
