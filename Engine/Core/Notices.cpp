#include "Engine/Core/Notices.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace engine {
namespace {

std::mutex noticesMutex;
std::vector<Notices::Notice> notices;
std::uint64_t lastSerial = 0;
std::atomic<std::uint64_t> revision{0};

}  // namespace

void Notices::Post(const std::string& topic, const std::string& text, Tone tone) {
    std::lock_guard lock(noticesMutex);
    std::erase_if(notices, [&](const Notice& n) { return n.topic == topic; });
    notices.push_back({topic, text, ++lastSerial, tone});
    ++revision;
}

void Notices::Withdraw(const std::string& topic) {
    std::lock_guard lock(noticesMutex);
    if (std::erase_if(notices, [&](const Notice& n) { return n.topic == topic; }) > 0)
        ++revision;
}

std::vector<Notices::Notice> Notices::Current() {
    std::lock_guard lock(noticesMutex);
    return notices;
}

std::uint64_t Notices::Revision() {
    return revision.load();
}

}  // namespace engine
