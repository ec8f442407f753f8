#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

// How the transports reach the waiting overlay without including it: the overlay lives in
// Deposit/, which itself sends requests through Net/, so the scene plugs the overlay into its
// engine's transport context (TransportContext::overlay). Until it does, showing and hiding do
// nothing; a new engine starts without a hook.
struct WaitOverlayHook {
    // The element named waitName, under parent (or the overlay itself when null), with text desc
    // (an empty text hides the element's text line).
    using ShowFn = std::function<void(const std::string& waitName, engine::GameObject* parent,
                                      const std::string& desc)>;
    using HideFn = std::function<void(const std::string& waitName)>;

    ShowFn show;
    HideFn hide;

    void Show(const std::string& waitName, engine::GameObject* parent,
              const std::string& desc) const {
        if (show)
            show(waitName, parent, desc);
    }
    void Hide(const std::string& waitName) const {
        if (hide)
            hide(waitName);
    }
};
