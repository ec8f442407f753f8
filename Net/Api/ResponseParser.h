#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Net/Api/Response.h"

// The record each path's reply is read as: the game backend's catalogue (ApiCatalogue::Parsers),
// made once at first use and never changed after, so every engine of the process reads alike. A
// path without an entry answers code 100000. An entry whose path ends in '/' also reads every
// path below it that has no entry of its own, as the charge creations do, whose last segment is
// the method.
class ResponseParser {
  public:
    // (api, json) -> the record; nothing when the parser has no answer.
    using Parser = std::function<ResponsePtr(const std::string& api, const std::string& json)>;
    using Table = std::map<std::string, Parser, std::less<>>;

    // Reads a reply as the record T.
    template <class T>
    static Parser Reads() {
        return [](const std::string&, const std::string& json) -> ResponsePtr {
            return std::make_shared<T>(Response::ToObject<T>(json));
        };
    }

    // By path.
    static const Table& responseParsers();
    // The entry that reads the path, or nothing.
    static const Parser* Find(std::string_view api);

    static ResponsePtr ToObjectEx(const std::string& api, const std::string& json);
    static ResponsePtr ToObject(const std::string& api, const std::string& json) {
        return ToObjectEx(api, json);
    }
};
