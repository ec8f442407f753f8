#pragma once

#include <functional>
#include <string>

namespace engine {

// What a script run in a page answered. code "0": it ran, and data holds its value (a string as
// it is, any other value as JSON text, "" for undefined); "1": the script threw, data holds the
// error; "2": nothing ran (no page, the page was between documents, the browser went away).
struct WebViewResult {
    static constexpr const char* kOk = "0";
    static constexpr const char* kScriptError = "1";
    static constexpr const char* kNotRun = "2";

    std::string code;
    // Names the operation: the added script's identifier, or the evaluation's number.
    std::string identifier;
    std::string data;
    // The value as JSON text ("null" when there is none), for callers that want its type.
    std::string json = "null";

    bool Ok() const { return code == kOk; }
};

using WebViewResultHandler = std::function<void(const WebViewResult&)>;

// A press, drag or release in page coordinates (CSS pixels from the page's top left).
struct WebMouse {
    enum class Kind { Press, Move, Release };
    Kind kind = Kind::Press;
    float x = 0, y = 0;
};

// What a page reports; the web view turns these into its callbacks in the delivery step.
// Refused: the main frame was sent where the navigation rule forbids, and nothing was asked of
// that address (url names it, error says why).
struct WebPageEvent {
    enum class Kind { Started, Finished, Error, CloseRequested, Closed, Refused };
    Kind kind = Kind::Started;
    std::string url;
    int status = 0;
    std::string error;
};

}  // namespace engine
