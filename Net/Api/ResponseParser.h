#pragma once

#include <functional>
#include <map>
#include <string>

#include "Net/Api/Response.h"

// The record each path's reply is read as. Filled at start-up with one entry per path whose
// reply a caller reads; a path without an entry answers code 100000.
class ResponseParser {
  public:
    // (api, json) -> the record; nothing when the parser has no answer.
    using Parser = std::function<ResponsePtr(const std::string& api, const std::string& json)>;

    // By path; filled by ApiCatalogue::RegisterParsers.
    static inline std::map<std::string, Parser, std::less<>> responseParsers;

    static void Register(const std::string& api, Parser parser);
    template <class T>
    static void Register(const std::string& api) {
        Register(api, [](const std::string&, const std::string& json) -> ResponsePtr {
            return std::make_shared<T>(Response::ToObject<T>(json));
        });
    }

    static ResponsePtr ToObjectEx(const std::string& api, const std::string& json);
    static ResponsePtr ToObject(const std::string& api, const std::string& json) {
        return ToObjectEx(api, json);
    }
};
