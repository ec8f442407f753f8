/*
 * Keeps at most one notice per topic in a mutex-guarded list; a post or a withdrawal that removes
 * something also moves the revision, which pollers read without the lock.
 */
#include "Engine/Core/NoticeBoard.h"

#include <algorithm>

#include "Engine/Core/Engine.h"

namespace engine {

NoticeBoard& NoticeBoard::Of(Engine& engine) {
    return engine.GetService<NoticeBoard>();
}

void NoticeBoard::Post(const std::string& topic, const std::string& text, Tone tone) {
    std::lock_guard lock(mutex_);
    // Erasing before appending puts a reposted topic last, so the list stays sorted by serial.
    std::erase_if(notices_, [&](const Notice& n) { return n.topic == topic; });
    notices_.push_back({topic, text, ++lastSerial_, tone});
    ++revision_;
}

void NoticeBoard::Withdraw(const std::string& topic) {
    std::lock_guard lock(mutex_);
    if (std::erase_if(notices_, [&](const Notice& n) { return n.topic == topic; }) > 0)
        ++revision_;
}

std::vector<NoticeBoard::Notice> NoticeBoard::Current() const {
    std::lock_guard lock(mutex_);
    return notices_;
}

}  // namespace engine
