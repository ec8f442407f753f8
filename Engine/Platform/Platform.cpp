/*
 * Checks, records and hands on addresses to open, passes focus changes to the engine, and keeps a
 * bounded text record of vibrator and permission calls. OpenURL records first, then asks MayOpen,
 * and only then calls the opener. The vibrator and permission methods write one line each through
 * Record, and TakeCalls empties what has gathered. Both Current methods fetch their service from
 * the running engine.
 */
#include "Engine/Platform/Platform.h"

#include <cctype>
#include <iterator>
#include <string_view>
#include <utility>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"

namespace engine {

Platform& Platform::Current() {
    return Engine::Current().GetService<Platform>();
}

namespace {

// Only the text is lowered, so the prefix must already be lower case.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool IsLoopbackHttp(const std::string& url) {
    if (!StartsWithNoCase(url, "http://"))
        return false;
    const std::string rest = url.substr(7);
    const size_t end = rest.find_first_of(":/?#");
    const std::string host = rest.substr(0, end);
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.x.y.z written out; anything else (a name that merely starts so, user info) is a
    // host elsewhere.
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3 && host.starts_with("127.");
}

// What the log shows of an address: short, and on one line whatever it holds.
std::string Shown(const std::string& url) {
    std::string shown = url.substr(0, 200);
    // The cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative and so
    // replaced.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return shown;
}

}  // namespace

bool Platform::MayOpen(const std::string& url) {
    // No control characters: a desktop handler might read them as the end of the address.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "mailto:") ||
           IsLoopbackHttp(url);
}

bool Platform::OpenURL(const std::string& url) {
    // Recorded before the check, so refused addresses are listed too.
    openedUrls.push_back(url);
    if (!MayOpen(url)) {
        Log::Warning("Not opening '" + Shown(url) +
                     "': only https, mailto and this machine's http addresses are opened");
        return false;
    }
    // With no opener installed, an allowed address still counts as opened.
    if (opener && !opener(url)) {
        Log::Warning("The desktop could not open '" + Shown(url) + "'");
        return false;
    }
    return true;
}

void Platform::SetFocus(bool focused) {
    if (focused_ == focused)
        return;
    // Set before the broadcast, so listeners asking hasFocus() see the new state.
    focused_ = focused;
    engine_.BroadcastFocus(focused);
}

AndroidBridge& AndroidBridge::Current() {
    return Engine::Current().GetService<AndroidBridge>();
}

void AndroidBridge::Record(std::string call) {
    // Making room before adding keeps the size at kKeptCalls at most: with none taken, call 1001
    // drops the first and dropped_ becomes 1.
    if (calls_.size() == kKeptCalls) {
        calls_.pop_front();
        ++dropped_;
    }
    calls_.push_back(std::move(call));
}

std::vector<std::string> AndroidBridge::TakeCalls() {
    std::vector<std::string> taken(std::make_move_iterator(calls_.begin()),
                                   std::make_move_iterator(calls_.end()));
    // The moved-from strings are still elements until cleared; dropped_ keeps its count.
    calls_.clear();
    return taken;
}

void AndroidBridge::Vibrate(long milliseconds) {
    Record("vibrate " + std::to_string(milliseconds));
}

// A pattern of 0 and 50 with repeat -1 is recorded as "vibratePattern 0 50 repeat -1".
void AndroidBridge::VibratePattern(const std::vector<long>& pattern, int repeat) {
    std::string call = "vibratePattern";
    for (long step : pattern)
        call += " " + std::to_string(step);
    Record(call + " repeat " + std::to_string(repeat));
}

void AndroidBridge::Cancel() {
    Record("cancel");
}

bool AndroidBridge::CheckPermission(const std::string& permission) {
    Record("checkPermission " + permission);
    // One flag answers for whichever permission is named, and RequestPermission does not change
    // it.
    return permissionsGranted;
}

void AndroidBridge::RequestPermission(const std::string& permission) {
    Record("requestPermission " + permission);
}

}  // namespace engine
