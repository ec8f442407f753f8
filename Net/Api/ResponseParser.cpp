/*
 * Looks up the parser registered for a path and runs it, turning a missing entry or a thrown
 * standard exception into an error Response.
 */
#include "Net/Api/ResponseParser.h"

#include <exception>
#include <utility>

#include "Net/Api/HttpRespCode.h"

void ResponseParser::Register(const std::string& api, Parser parser) {
    // Registering a path again replaces its earlier parser.
    responseParsers[api] = std::move(parser);
}

ResponsePtr ResponseParser::ToObjectEx(const std::string& api, const std::string& json) {
    auto it = responseParsers.find(api);
    if (it == responseParsers.end())
        return std::make_shared<Response>(HttpRespCode::SerializeFail,
                                          "[" + api + "]: error=未注册解析器");
    try {
        // A null result is passed on as it is, so callers must allow for it.
        return it->second(api, json);
    } catch (const std::exception& e) {
        return std::make_shared<Response>(HttpRespCode::SerializeFail,
                                          "[" + api + "]: error=" + e.what() + ", json=" + json);
    }
}
