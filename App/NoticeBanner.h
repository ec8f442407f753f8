#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/NoticeBoard.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"

namespace engine {
class Engine;
}

// Shows the notices of the engine it is attached to (its NoticeBoard) to the player: a banner
// across the top of the screen, above every canvas, while any is current, and each new one once
// through a report callback (a headless run prints it on standard error). It polls once a
// frame; the banner is made on first need, so a scene without notices has no extra objects.
class NoticeBanner {
  public:
    using Report = std::function<void(const std::string& text)>;
    explicit NoticeBanner(Report report = {}) : report_(std::move(report)) {}

    // Hooks into a new engine (at every launch). Each engine has a board of its own, so what the
    // last one showed goes with it and the new one's notices are all new.
    void Attach(engine::Engine& engine);

    // Reports the notices not reported yet, between frames (after the last one).
    void ReportNew();

    static constexpr const char* kObjectName = "NoticeBanner";

  private:
    void Refresh(engine::Engine& engine);
    std::string Lines(const std::vector<engine::NoticeBoard::Notice>& notices);

    Report report_;
    std::weak_ptr<engine::NoticeBoard> board_;
    std::uint64_t shownRevision_ = 0;
    std::uint64_t reportedSerial_ = 0;
    engine::Ref<engine::Text> text_;
};
