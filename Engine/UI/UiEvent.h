#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners, as buttons and hooks carry. Listeners added during an invoke run from
// the next invoke on; removing one during an invoke takes effect at once.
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
            run(args...);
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
