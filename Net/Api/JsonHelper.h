#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "Net/Api/JsonReader.h"

// JSON records mapped by exact member name. A record lists its members once with JSON_MEMBERS
// (or JSON_MEMBERS_DERIVED, which maps the base's members first); reading a text then fills the
// members it finds, keeps the defaults of the others, tells an absent optional from a present 0
// and refuses a member of the wrong type with a JsonMapError that names the member.
//
// Parsing keeps the order of members (maps of the records are ordered as the server wrote them),
// nests at most kMaxDepth levels, and treats a null member as an absent one.

using Json = nlohmann::ordered_json;
template <class T>
using JsonMap = nlohmann::ordered_map<std::string, T>;

class JsonMapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

#define COINSTACK_JSON_VISIT(member) visit(#member, member);
#define JSON_MEMBERS(...)                                                            \
    using JsonMapped = void;                                                         \
    template <class V>                                                               \
    void VisitMembers(V&& visit) {                                                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(COINSTACK_JSON_VISIT, __VA_ARGS__)) \
    }                                                                                \
    template <class V>                                                               \
    void VisitMembers(V&& visit) const {                                             \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(COINSTACK_JSON_VISIT, __VA_ARGS__)) \
    }
#define JSON_MEMBERS_DERIVED(Base, ...)                                              \
    using JsonMapped = void;                                                         \
    template <class V>                                                               \
    void VisitMembers(V&& visit) {                                                   \
        Base::VisitMembers(visit);                                                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(COINSTACK_JSON_VISIT, __VA_ARGS__)) \
    }                                                                                \
    template <class V>                                                               \
    void VisitMembers(V&& visit) const {                                             \
        Base::VisitMembers(visit);                                                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(COINSTACK_JSON_VISIT, __VA_ARGS__)) \
    }

template <class T>
concept JsonRecord = requires {
    typename T::JsonMapped;
};

namespace jsonmap {

[[noreturn]] void WrongType(const Json& j, const char* expected);
// The rest of an error's member path as it follows a member name: ".name", "[i]" or ": why".
std::string JoinPath(const char* inner);

void Read(const Json& j, int32_t& v);
void Read(const Json& j, int64_t& v);
void Read(const Json& j, double& v);
void Read(const Json& j, bool& v);
void Read(const Json& j, std::string& v);
inline void Read(const Json& j, Json& v) {
    v = j;
}

template <class T>
void Read(const Json& j, std::optional<T>& v);
template <class T>
void Read(const Json& j, std::vector<T>& v);
template <class T>
void Read(const Json& j, JsonMap<T>& v);
template <JsonRecord T>
void Read(const Json& j, T& v);

// Reads one member, naming it in the error of a wrong type.
template <class T>
void ReadMember(const Json& object, const char* name, T& field) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return;
    try {
        Read(*it, field);
    } catch (const JsonMapError& e) {
        throw JsonMapError(name + JoinPath(e.what()));
    }
}

template <class T>
void Read(const Json& j, std::optional<T>& v) {
    T value{};
    Read(j, value);
    v = std::move(value);
}

template <class T>
void Read(const Json& j, std::vector<T>& v) {
    if (!j.is_array())
        WrongType(j, "a list");
    v.clear();
    v.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        T item{};
        if (!j[i].is_null()) {
            try {
                Read(j[i], item);
            } catch (const JsonMapError& e) {
                throw JsonMapError("[" + std::to_string(i) + "]" + JoinPath(e.what()));
            }
        }
        v.push_back(std::move(item));
    }
}

template <class T>
void Read(const Json& j, JsonMap<T>& v) {
    if (!j.is_object())
        WrongType(j, "an object");
    v.clear();
    for (const auto& [key, value] : j.items()) {
        T item{};
        if (!value.is_null())
            ReadMember(j, key.c_str(), item);
        v[key] = std::move(item);
    }
}

template <JsonRecord T>
void Read(const Json& j, T& v) {
    if (!j.is_object())
        WrongType(j, "an object");
    v.VisitMembers([&j](const char* name, auto& field) { ReadMember(j, name, field); });
}

// Reading straight from the text: the same rules as Read above, one token at a time.
[[noreturn]] void PullWrongType(JsonReader& r, const char* expected);
void Pull(JsonReader& r, int32_t& v);
void Pull(JsonReader& r, int64_t& v);
void Pull(JsonReader& r, double& v);
void Pull(JsonReader& r, bool& v);
void Pull(JsonReader& r, std::string& v);
inline void Pull(JsonReader& r, Json& v) {
    v = r.Build();
}
template <class T>
void Pull(JsonReader& r, std::optional<T>& v);
template <class T>
void Pull(JsonReader& r, std::vector<T>& v);
template <class T>
void Pull(JsonReader& r, JsonMap<T>& v);
template <JsonRecord T>
void Pull(JsonReader& r, T& v);

// One value named `name` (for errors); null keeps the default, or empties an optional.
template <class T>
void PullNamed(JsonReader& r, const std::string& name, T& field) {
    if (r.token() == JsonReader::Token::literal_null) {
        if constexpr (requires { field.reset(); })
            field.reset();
        r.Advance();
        return;
    }
    try {
        Pull(r, field);
    } catch (const JsonMapError& e) {
        throw JsonMapError(name + JoinPath(e.what()));
    }
}

template <class T>
void Pull(JsonReader& r, std::optional<T>& v) {
    T value{};
    Pull(r, value);
    v = std::move(value);
}

template <class T>
void Pull(JsonReader& r, std::vector<T>& v) {
    using Token = JsonReader::Token;
    if (r.token() != Token::begin_array)
        PullWrongType(r, "a list");
    r.Enter();
    r.Advance();
    v.clear();
    if (r.token() == Token::end_array) {
        r.Advance();
    } else {
        do {
            T item{};
            if (r.token() == Token::literal_null) {
                r.Advance();
            } else {
                try {
                    Pull(r, item);
                } catch (const JsonMapError& e) {
                    throw JsonMapError("[" + std::to_string(v.size()) + "]" + JoinPath(e.what()));
                }
            }
            v.push_back(std::move(item));
        } while (r.NextInList(Token::end_array));
    }
    r.Leave();
}

// Calls onMember(key) for each member of the object at the current token; onMember reads the
// member's value.
template <class OnMember>
void PullObject(JsonReader& r, OnMember onMember) {
    using Token = JsonReader::Token;
    if (r.token() != Token::begin_object)
        PullWrongType(r, "an object");
    r.Enter();
    r.Advance();
    if (r.token() == Token::end_object) {
        r.Advance();
    } else {
        // Copied, not moved: the lexer keeps its buffer's capacity from token to token.
        std::string key;
        do {
            if (r.token() != Token::value_string)
                r.SyntaxError();
            key.assign(r.Text());
            r.Advance();
            r.Expect(Token::name_separator);
            onMember(key);
        } while (r.NextInList(Token::end_object));
    }
    r.Leave();
}

template <class T>
void Pull(JsonReader& r, JsonMap<T>& v) {
    v.clear();
    PullObject(r, [&](const std::string& key) {
        T item{};
        PullNamed(r, key, item);
        v[key] = std::move(item);
    });
}

template <JsonRecord T>
void Pull(JsonReader& r, T& v) {
    PullObject(r, [&](const std::string& key) {
        bool found = false;
        v.VisitMembers([&](const char* name, auto& field) {
            if (!found && key == name) {
                found = true;
                PullNamed(r, key, field);
            }
        });
        if (!found)
            r.Skip();
    });
}

inline Json Write(int32_t v) {
    return v;
}
inline Json Write(int64_t v) {
    return v;
}
inline Json Write(double v) {
    return v;
}
inline Json Write(bool v) {
    return v;
}
inline Json Write(const std::string& v) {
    return v;
}
inline Json Write(const Json& v) {
    return v;
}
template <class T>
Json Write(const std::optional<T>& v);
template <class T>
Json Write(const std::vector<T>& v);
template <class T>
Json Write(const JsonMap<T>& v);
template <JsonRecord T>
Json Write(const T& v);

template <class T>
Json Write(const std::optional<T>& v) {
    return v ? Write(*v) : Json(nullptr);
}
template <class T>
Json Write(const std::vector<T>& v) {
    Json out = Json::array();
    for (const auto& item : v)
        out.push_back(Write(item));
    return out;
}
template <class T>
Json Write(const JsonMap<T>& v) {
    Json out = Json::object();
    for (const auto& [key, value] : v)
        out[key] = Write(value);
    return out;
}
template <JsonRecord T>
Json Write(const T& v) {
    Json out = Json::object();
    v.VisitMembers([&out](const char* name, const auto& field) { out[name] = Write(field); });
    return out;
}

}  // namespace jsonmap

class JsonHelper {
  public:
    static constexpr int kMaxDepth = 64;

    // Parses JSON text; JsonMapError for text that is not JSON or nests too deep.
    static Json Parse(std::string_view text);

    // Text from a server need not be UTF-8; bytes that are not become replacement characters
    // rather than an exception in the middle of a callback.
    static std::string Dump(const Json& json) {
        return json.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    template <JsonRecord T>
    static std::string ToJson(const T& record) {
        return Dump(jsonmap::Write(record));
    }
    // No error handling: JsonMapError for text that is not JSON or a member of the wrong type.
    template <JsonRecord T>
    static T ToObject(std::string_view text) {
        JsonReader reader(text, kMaxDepth);
        T record{};
        try {
            jsonmap::Pull(reader, record);
        } catch (const JsonMapError& e) {
            throw MappingError(e);
        }
        if (reader.token() != JsonReader::Token::end_of_input)
            reader.SyntaxError();
        return record;
    }

  private:
    static JsonMapError MappingError(const JsonMapError& inner);
};
