/*
 * Writes a JSON value by recursion. Objects and arrays are spelled out here to control the
 * spacing, while keys and single values go through the library's own dump, which does the quoting
 * and escaping. The members of an object keep their order.
 */
#include "App/Headless/JsonLine.h"

namespace {
// Stored text may hold any bytes; what is no UTF-8 prints as U+FFFD rather than failing the line.
constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

void Write(const nlohmann::ordered_json& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            // Wrapping the key in a JSON value adds its quotes and escapes.
            out += nlohmann::json(key).dump(-1, ' ', false, kReplace);
            out += ": ";
            Write(member, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (size_t i = 0; i < value.size(); ++i) {
            if (i)
                out += ", ";
            Write(value[i], out);
        }
        out += ']';
    } else {
        out += value.dump(-1, ' ', false, kReplace);
    }
}
}  // namespace

std::string JsonLine(const nlohmann::ordered_json& value) {
    std::string out;
    Write(value, out);
    return out;
}
