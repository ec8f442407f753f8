#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Request classes of both catalogues by class name, so a script can build and send any of them
// with its constructor arguments in order. Each catalogue adds its own classes to the table,
// which is gathered once at first use and never changed after; the starter builds the request,
// makes its callback print one line through `emit`, and posts or gets it.
class RequestRegistry {
  public:
    // One letter per constructor argument: 'i' a 32-bit integer, 't' a text.
    struct Args {
        std::vector<std::string> words;
        int Int(size_t i) const;
        // "-" stands for the empty text.
        std::string Text(size_t i) const;
    };
    using Emit = std::function<void(const std::string& jsonLine)>;
    using Starter = std::function<void(const Args& args, const Emit& emit)>;
    struct Entry {
        std::string argKinds;
        Starter start;
    };
    using Table = std::map<std::string, Entry, std::less<>>;

    static void Add(Table& table, const std::string& className, std::string argKinds,
                    Starter start);
    static bool Has(const std::string& className);
    // Empty when the request was started, otherwise what was wrong with the words.
    static std::string Start(const std::string& className, const std::vector<std::string>& args,
                             const Emit& emit);
    static std::vector<std::string> Names();

  private:
    static const Table& Entries();
};
