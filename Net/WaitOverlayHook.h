#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

// How the transports reach the waiting overlay without including it: the overlay lives in
// Deposit/, which itself sends requests through Net/, so the scene plugs the overlay in here.
// Until it does, showing and hiding do nothing.
struct WaitOverlayHook {
    // The element named waitName, under parent (or the overlay itself when null), with text desc
    // (an empty text hides the element's text line).
    using ShowFn = std::function<void(const std::string& waitName, engine::GameObject* parent,
                                      const std::string& desc)>;
    using HideFn = std::function<void(const std::string& waitName)>;

    static inline ShowFn show;
    static inline HideFn hide;

    static void Show(const std::string& waitName, engine::GameObject* parent,
                     const std::string& desc) {
        if (show)
            show(waitName, parent, desc);
    }
    static void Hide(const std::string& waitName) {
        if (hide)
            hide(waitName);
    }
    // The scene that set the hook clears it when it goes.
    static void Clear() {
        show = nullptr;
        hide = nullptr;
    }
};
