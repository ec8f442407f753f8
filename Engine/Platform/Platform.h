#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Engine;

// What the device tells and does outside the game: opening addresses, application and device
// facts, the clipboard, focus changes and reachability. It records every address it is asked to
// open, so tests and scripts can check it; a front end with a desktop behind it (the window)
// installs an opener that hands the address to the desktop's own handler.
class Platform {
  public:
    explicit Platform(Engine& engine) : engine_(engine) {}
    static Platform& Current();

    // Only web pages (https, or plain http to this machine, where the local services run) and
    // e-mail (mailto) are opened: any other scheme could start whatever program claims it. A
    // refused address is logged once and gives false; the caller tells the player if it matters.
    bool OpenURL(const std::string& url);
    static bool MayOpen(const std::string& url);
    std::vector<std::string> openedUrls;
    // Hands an allowed address to the desktop; false when the desktop could not open it.
    std::function<bool(const std::string& url)> opener;

    std::string engineVersion = "1.0.0";
    std::string applicationVersion = "1.0.0";
    std::string platformName = "Android";
    std::string deviceModel = "Desktop";
    std::string operatingSystem = "Linux";
    std::string systemLanguage = "English";
    bool internetReachable = true;

    std::string clipboard;

    bool hasFocus() const { return focused_; }
    // The application leaves (false) or regains (true) the foreground: every active component
    // hears OnApplicationFocus, and OnApplicationPause with the opposite.
    void SetFocus(bool focused);

  private:
    Engine& engine_;
    bool focused_ = true;
};

// The phone's native services the game calls by name: the vibrator and runtime permissions.
// The desktop back-end records the calls in order ("vibrate 15", "cancel",
// "requestPermission android.permission.READ_PHONE_STATE"), the last kKeptCalls of them: a game
// vibrates on every coin, and a record nobody takes must not grow for as long as it runs.
class AndroidBridge {
  public:
    explicit AndroidBridge(Engine&) {}
    static AndroidBridge& Current();

    bool HasVibrator() const { return hasVibrator; }
    void Vibrate(long milliseconds);
    void VibratePattern(const std::vector<long>& pattern, int repeat);
    void Cancel();
    bool CheckPermission(const std::string& permission);
    void RequestPermission(const std::string& permission);

    static constexpr size_t kKeptCalls = 1000;

    // The calls since the last take (the latest kKeptCalls of them), oldest first.
    std::vector<std::string> TakeCalls();
    const std::deque<std::string>& calls() const { return calls_; }
    // Calls that fell out of the record since the start, oldest first.
    size_t droppedCalls() const { return dropped_; }

    bool hasVibrator = true;
    bool permissionsGranted = true;

  private:
    void Record(std::string call);

    std::deque<std::string> calls_;
    size_t dropped_ = 0;
};

}  // namespace engine
