#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Whether anything network-bound is still under way: a request in flight, or a send or retry
// routine waiting for its turn. Each transport (and anything else that talks to a peer, such as
// a web view) registers a probe while it exists; a script that wants a quiet state asks Busy().
class NetActivity {
  public:
    // True while its owner has something under way.
    using Probe = std::function<bool()>;
    // Names one registration for Remove; never 0, never reused.
    using Token = uint64_t;

    static Token Add(std::string name, Probe busy);
    static void Remove(Token token);
    static bool Busy();
    // The names of the probes that report busy now, in registration order.
    static std::vector<std::string> BusyNames();

  private:
    struct Entry {
        Token token;
        std::string name;
        Probe busy;
    };
    static std::vector<Entry>& Entries();
    static inline Token next_ = 1;
};
