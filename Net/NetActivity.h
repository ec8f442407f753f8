#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"

// Whether anything network-bound of one engine is still under way: a request in flight, or a
// send or retry routine waiting for its turn. Each transport channel registers a probe with its
// engine's activity while it exists; a script that wants a quiet state asks Busy(). Per engine
// (engine.GetService<NetActivity>()), so a second engine in the process neither waits on the
// first one's traffic nor hands it tokens.
class NetActivity {
  public:
    // True while its owner has something under way.
    using Probe = std::function<bool()>;
    // Names one registration for Remove; never 0, never reused within the engine.
    using Token = uint64_t;

    explicit NetActivity(engine::Engine&) {}
    NetActivity(const NetActivity&) = delete;
    NetActivity& operator=(const NetActivity&) = delete;

    static NetActivity& Of(engine::Engine& engine) { return engine.GetService<NetActivity>(); }

    Token Add(std::string name, Probe busy);
    void Remove(Token token);
    bool Busy() const;
    // The names of the probes that report busy now, in registration order.
    std::vector<std::string> BusyNames() const;

  private:
    struct Entry {
        Token token;
        std::string name;
        Probe busy;
    };
    std::vector<Entry> entries_;
    Token next_ = 1;
};
