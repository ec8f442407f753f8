#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/GuardedCall.h"
#include "Engine/Core/Log.h"

namespace engine {

// A list of listeners, as buttons and hooks carry. Listeners added during an invoke run from
// the next invoke on; removing one during an invoke takes effect at once. A listener that throws
// is logged and the others still run: one faulty handler must not take a press or a frame down.
template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener, std::string key = {}) {
        listeners_.push_back({nextId_, std::move(key), std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [&](const Entry& e) { return e.id == id; });
    }
    // Removes the listeners added under this key.
    void RemoveListener(const std::string& key) {
        std::erase_if(listeners_, [&](const Entry& e) { return e.key == key; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) {
        std::vector<ListenerId> ids;
        for (auto& e : listeners_)
            ids.push_back(e.id);
        for (ListenerId id : ids) {
            auto it = std::find_if(listeners_.begin(), listeners_.end(),
                                   [&](const Entry& e) { return e.id == id; });
            if (it == listeners_.end())
                continue;
            auto run = it->listener;
            GuardedCall("A UI listener", [&] { run(args...); });
        }
    }

  private:
    struct Entry {
        ListenerId id;
        std::string key;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
