#include "Net/Api/ResponseParser.h"

#include <exception>

#include "Net/Api/ApiCatalogue.h"
#include "Net/Api/HttpRespCode.h"

const ResponseParser::Table& ResponseParser::responseParsers() {
    static const Table table = ApiCatalogue::Parsers();
    return table;
}

const ResponseParser::Parser* ResponseParser::Find(std::string_view api) {
    const Table& table = responseParsers();
    if (const auto it = table.find(api); it != table.end())
        return &it->second;
    // The nearest family above the path: "a/b/c" looks for "a/b/", then "a/".
    std::string_view family = api;
    while (true) {
        if (family.ends_with('/'))
            family.remove_suffix(1);
        const size_t slash = family.rfind('/');
        if (slash == std::string_view::npos)
            return nullptr;
        family = family.substr(0, slash + 1);
        if (const auto it = table.find(family); it != table.end())
            return &it->second;
    }
}

ResponsePtr ResponseParser::ToObjectEx(const std::string& api, const std::string& json) {
    const Parser* parser = Find(api);
    if (!parser)
        return std::make_shared<Response>(HttpRespCode::SerializeFail,
                                          "[" + api + "]: error=未注册解析器");
    try {
        return (*parser)(api, json);
    } catch (const std::exception& e) {
        return std::make_shared<Response>(HttpRespCode::SerializeFail,
                                          "[" + api + "]: error=" + e.what() + ", json=" + json);
    }
}
