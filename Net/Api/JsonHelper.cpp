/*
 * Converts JSON values into C++ members with strict type and range checks, and turns every
 * mismatch into a JsonMapError. Read() works on a parsed Json tree, while Pull() takes values
 * straight from a JsonReader and leaves it on the token after the value. Error texts start with ":
 * " so that callers can put the member's path in front, joined by JoinPath(). JsonHelper guards
 * the nesting depth before parsing and gives the finished message its opening words.
 */
#include "Net/Api/JsonHelper.h"

#include <limits>

namespace jsonmap {

namespace {

const char* TypeName(const Json& j) {
    if (j.is_number_integer() || j.is_number_unsigned())
        return "an integer";
    if (j.is_number_float())
        return "a number with decimals";
    if (j.is_string())
        return "a text";
    if (j.is_boolean())
        return "a bool";
    if (j.is_array())
        return "a list";
    if (j.is_object())
        return "an object";
    return "null";
}

template <class Int>
Int ReadInteger(const Json& j, const char* expected) {
    // Unsigned values go first because the library's is_number_integer() is true for them as well,
    // and reading a huge one as int64_t would change its value. For int32_t, 2147483648 exceeds
    // 2147483647 and throws.
    if (j.is_number_unsigned()) {
        const auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<Int>::max()))
            throw JsonMapError(std::string(": ") + std::to_string(u) + " does not fit " + expected);
        return static_cast<Int>(u);
    }
    // A number written with decimals is refused even when it is whole, so 1.0 is not accepted as
    // 1.
    if (!j.is_number_integer())
        WrongType(j, expected);
    const auto s = j.get<int64_t>();
    if (s < std::numeric_limits<Int>::min() || s > std::numeric_limits<Int>::max())
        throw JsonMapError(std::string(": ") + std::to_string(s) + " does not fit " + expected);
    return static_cast<Int>(s);
}

}  // namespace

void WrongType(const Json& j, const char* expected) {
    throw JsonMapError(std::string(": expected ") + expected + ", got " + TypeName(j));
}

std::string JoinPath(const char* inner) {
    // A member name needs a dot before it, while a message or a list index does not: "id:
    // expected" becomes ".id: expected", and "[3]" stays as it is.
    const bool named = inner[0] != ':' && inner[0] != '[';
    return (named ? "." : "") + std::string(inner);
}

void Read(const Json& j, int32_t& v) {
    v = ReadInteger<int32_t>(j, "a 32-bit integer");
}

void Read(const Json& j, int64_t& v) {
    v = ReadInteger<int64_t>(j, "a 64-bit integer");
}

void Read(const Json& j, double& v) {
    // Integers are accepted too; beyond 2^53 a double can no longer hold each of them exactly.
    if (!j.is_number())
        WrongType(j, "a number");
    v = j.get<double>();
}

void Read(const Json& j, bool& v) {
    if (!j.is_boolean())
        WrongType(j, "a bool");
    v = j.get<bool>();
}

void Read(const Json& j, std::string& v) {
    if (!j.is_string())
        WrongType(j, "a text");
    v = j.get_ref<const std::string&>();
}

void PullWrongType(JsonReader& r, const char* expected) {
    // Broken or cut-off text has no value whose type could be wrong, so it is reported as a syntax
    // error instead.
    if (r.token() == JsonReader::Token::parse_error || r.token() == JsonReader::Token::end_of_input)
        r.SyntaxError();
    throw JsonMapError(std::string(": expected ") + expected + ", got " + r.TokenTypeName());
}

namespace {

bool IsIntegerToken(const JsonReader& r) {
    return r.token() == JsonReader::Token::value_integer ||
           r.token() == JsonReader::Token::value_unsigned;
}

template <class Int>
Int PullInteger(JsonReader& r, const char* expected) {
    if (!IsIntegerToken(r))
        PullWrongType(r, expected);
    Int value;
    if (r.token() == JsonReader::Token::value_unsigned) {
        const uint64_t u = r.Unsigned();
        if (u > static_cast<uint64_t>(std::numeric_limits<Int>::max()))
            throw JsonMapError(std::string(": ") + std::to_string(u) + " does not fit " + expected);
        value = static_cast<Int>(u);
    } else {
        const int64_t s = r.Integer();
        if (s < std::numeric_limits<Int>::min() || s > std::numeric_limits<Int>::max())
            throw JsonMapError(std::string(": ") + std::to_string(s) + " does not fit " + expected);
        value = static_cast<Int>(s);
    }
    // The reader moves on only after the value has been checked and copied; a range error leaves
    // it on the offending number and the caller's variable untouched.
    r.Advance();
    return value;
}

}  // namespace

void Pull(JsonReader& r, int32_t& v) {
    v = PullInteger<int32_t>(r, "a 32-bit integer");
}

void Pull(JsonReader& r, int64_t& v) {
    v = PullInteger<int64_t>(r, "a 64-bit integer");
}

void Pull(JsonReader& r, double& v) {
    using Token = JsonReader::Token;
    switch (r.token()) {
        case Token::value_integer:
            v = static_cast<double>(r.Integer());
            break;
        case Token::value_unsigned:
            v = static_cast<double>(r.Unsigned());
            break;
        case Token::value_float:
            v = r.Float();
            break;
        default:
            // This call ends in a throw, so the case needs no break and Advance() is not reached.
            PullWrongType(r, "a number");
    }
    r.Advance();
}

void Pull(JsonReader& r, bool& v) {
    using Token = JsonReader::Token;
    if (r.token() != Token::literal_true && r.token() != Token::literal_false)
        PullWrongType(r, "a bool");
    v = r.token() == Token::literal_true;
    r.Advance();
}

void Pull(JsonReader& r, std::string& v) {
    if (r.token() != JsonReader::Token::value_string)
        PullWrongType(r, "a text");
    // The text is copied out before Advance() replaces the current token.
    v.assign(r.Text());
    r.Advance();
}

}  // namespace jsonmap

namespace {

// The parser itself copes with any depth, but every record reader and the serialiser recurse;
// a hostile reply must not buy a stack overflow with a few kilobytes of brackets.
bool NestsTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string, so brackets behind it are still taken as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Exactly maxDepth levels pass: with a limit of 2, "[[1]]" is accepted and a third
            // open bracket returns true.
            if (++depth > maxDepth)
                return true;
        } else if (c == '}' || c == ']') {
            // Closers are not matched to their openers here; the parser rejects text where they
            // disagree.
            --depth;
        }
    }
    return false;
}

}  // namespace

Json JsonHelper::Parse(std::string_view text) {
    if (NestsTooDeep(text, kMaxDepth))
        throw JsonMapError("the JSON text nests deeper than " + std::to_string(kMaxDepth) +
                           " levels");
    // The library's exceptions are turned into JsonMapError, so callers have one type to catch for
    // syntax and mapping errors.
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw JsonMapError(e.what());
    }
}

JsonMapError JsonHelper::MappingError(const JsonMapError& inner) {
    // The view points into the inner error and is copied before returning. ": expected a text, got
    // null" loses its first two characters, so the message does not show two colons in a row.
    std::string_view path = inner.what();
    if (path.starts_with(": "))
        path.remove_prefix(2);
    return JsonMapError("cannot map the JSON text: " + std::string(path));
}
