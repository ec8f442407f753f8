#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/NoticeBoard.h"

namespace engine {

// Game code's way to the current engine's NoticeBoard (see there), for the main thread: a thread
// of its own has no current engine, so work there posts through a handle to its engine's board.
// With no engine running a post has no one to be shown to and is logged instead.
class Notices {
  public:
    using Tone = NoticeBoard::Tone;
    using Notice = NoticeBoard::Notice;

    static void Post(const std::string& topic, const std::string& text, Tone tone = Tone::Problem);
    static void Withdraw(const std::string& topic);
    // The current notices, oldest first.
    static std::vector<Notice> Current();
    // Changes whenever a notice is posted or withdrawn; cheap enough to poll every frame.
    static std::uint64_t Revision();
};

}  // namespace engine
