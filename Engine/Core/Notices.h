#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Problems the player has to see, not only the log: progress that cannot be saved, for one. Any
// thread may post; the front ends show what is current (the window as a banner, a headless run
// on standard error). A topic holds one text at a time, so a failure repeated every frame is
// still one notice, and its source withdraws it once the problem is gone.
class Notices {
  public:
    // Whether the notice tells of a problem or of something that went well (a purchase credited
    // late): the front ends show the two apart.
    enum class Tone { Problem, Good };

    struct Notice {
        std::string topic;
        std::string text;
        // Grows with every post, so a front end can tell a notice it has not shown yet.
        std::uint64_t serial = 0;
        Tone tone = Tone::Problem;
    };

    static void Post(const std::string& topic, const std::string& text, Tone tone = Tone::Problem);
    static void Withdraw(const std::string& topic);
    // The current notices, oldest first.
    static std::vector<Notice> Current();
    // Changes whenever a notice is posted or withdrawn; cheap enough to poll every frame.
    static std::uint64_t Revision();
};

}  // namespace engine
