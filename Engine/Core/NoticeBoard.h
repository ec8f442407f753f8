#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Engine;

// The problems one engine's player has to see, not only the log: progress that cannot be saved,
// for one. Any thread may post; the front end of that engine shows what is current (the window
// as a banner, a headless run on standard error). A topic holds one text at a time, so a failure
// repeated every frame is still one notice, and its source withdraws it once the problem is gone.
//
// One board per engine (engine.GetService<NoticeBoard>()), so a second engine in the process
// shows none of the first one's notices. Work that posts from another thread holds the board
// through a weak handle taken when the work starts (Handle()): such work can outlive its engine,
// and a notice for an engine that is gone is shown by nobody.
class NoticeBoard : public std::enable_shared_from_this<NoticeBoard> {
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

    explicit NoticeBoard(Engine&) {}
    NoticeBoard(const NoticeBoard&) = delete;
    NoticeBoard& operator=(const NoticeBoard&) = delete;

    static NoticeBoard& Of(Engine& engine);
    std::weak_ptr<NoticeBoard> Handle() { return weak_from_this(); }

    void Post(const std::string& topic, const std::string& text, Tone tone = Tone::Problem);
    void Withdraw(const std::string& topic);
    // The current notices, oldest first.
    std::vector<Notice> Current() const;
    // Changes whenever a notice is posted or withdrawn; cheap enough to poll every frame.
    std::uint64_t Revision() const { return revision_.load(); }

  private:
    mutable std::mutex mutex_;
    std::vector<Notice> notices_;
    std::uint64_t lastSerial_ = 0;
    std::atomic<std::uint64_t> revision_{0};
};

}  // namespace engine
