/*
 * Walks JSON text with one token of lookahead, either passing over a value or building it as a
 * document. Skip and the Build family start on a value's first token and stop on the token after
 * it, so they can recurse into each other's results and hand over to the next reader. Enter and
 * Leave bracket each list or object, which bounds that recursion by maxDepth_.
 */
#include "Net/Api/JsonReader.h"

#include "Net/Api/JsonHelper.h"

// The lexer reads the caller's characters in place, so the text must outlive the reader. token_ is
// initialised by the first scan, which needs lexer_ declared before it. Bad text does not throw
// here: the error token waits until a method refuses it.
JsonReader::JsonReader(std::string_view text, int maxDepth)
    : lexer_(nlohmann::detail::input_adapter(text.data(), text.data() + text.size())),
      token_(lexer_.scan()),
      maxDepth_(maxDepth) {}

void JsonReader::Expect(Token expected) {
    if (token_ != expected)
        SyntaxError();
    Advance();
}

// A trailing comma is not caught here: for "[1,]" this returns true, and the reader of the next
// value then stops at the bracket.
bool JsonReader::NextInList(Token closing) {
    if (token_ == Token::value_separator) {
        Advance();
        return true;
    }
    if (token_ != closing)
        SyntaxError();
    Advance();
    return false;
}

// With a limit of 64, the 64th nested level passes and the 65th throws.
void JsonReader::Enter() {
    if (++depth_ > maxDepth_)
        throw JsonMapError("the JSON text nests deeper than " + std::to_string(maxDepth_) +
                           " levels");
}

// Only a parse_error token carries a lexer message; a well-formed token in the wrong place is
// quoted instead.
void JsonReader::SyntaxError() {
    const std::string what = token_ == Token::parse_error
                                 ? lexer_.get_error_message()
                                 : "unexpected " + lexer_.get_token_string();
    throw JsonMapError("the text is not JSON: " + what + " at byte " +
                       std::to_string(lexer_.get_position().chars_read_total));
}

const char* JsonReader::TokenTypeName() const {
    switch (token_) {
        // The lexer gives value_integer to negative whole numbers and value_unsigned to the
        // others.
        case Token::value_integer:
        case Token::value_unsigned:
            return "an integer";
        case Token::value_float:
            return "a number with decimals";
        case Token::value_string:
            return "a text";
        case Token::literal_true:
        case Token::literal_false:
            return "a bool";
        case Token::begin_array:
            return "a list";
        case Token::begin_object:
            return "an object";
        case Token::literal_null:
            return "null";
        default:
            return "no value";
    }
}

void JsonReader::Skip() {
    switch (token_) {
        case Token::begin_array:
        case Token::begin_object: {
            const Token closing =
                token_ == Token::begin_array ? Token::end_array : Token::end_object;
            // Kept before Advance, because token_ moves on while the loop still needs to know the
            // kind.
            const bool object = token_ == Token::begin_object;
            Enter();
            Advance();
            if (token_ == closing) {
                Advance();
            } else {
                do {
                    if (object) {
                        Expect(Token::value_string);
                        Expect(Token::name_separator);
                    }
                    Skip();
                } while (NextInList(closing));
            }
            Leave();
            return;
        }
        case Token::value_string:
        case Token::value_integer:
        case Token::value_unsigned:
        case Token::value_float:
        case Token::literal_true:
        case Token::literal_false:
        case Token::literal_null:
            Advance();
            return;
        default:
            SyntaxError();
    }
}

JsonReader::Json JsonReader::Build() {
    switch (token_) {
        case Token::begin_array:
            return BuildArray();
        case Token::begin_object:
            return BuildObject();
        default:
            return BuildScalar();
    }
}

JsonReader::Json JsonReader::BuildArray() {
    Enter();
    Json value = Json::array();
    Advance();
    if (token_ == Token::end_array) {
        Advance();
    } else {
        do {
            value.push_back(Build());
        } while (NextInList(Token::end_array));
    }
    Leave();
    return value;
}

JsonReader::Json JsonReader::BuildObject() {
    Enter();
    Json value = Json::object();
    Advance();
    if (token_ == Token::end_object) {
        Advance();
    } else {
        do {
            if (token_ != Token::value_string)
                SyntaxError();
            // The key is taken before Advance, since the next scan reuses the lexer's string
            // buffer.
            std::string key = std::move(Text());
            Advance();
            Expect(Token::name_separator);
            // A repeated key keeps its first position and takes the last value:
            // {"a":1,"b":2,"a":3} builds a=3, b=2.
            value[key] = Build();
        } while (NextInList(Token::end_object));
    }
    Leave();
    return value;
}

JsonReader::Json JsonReader::BuildScalar() {
    Json value;
    switch (token_) {
        case Token::value_string:
            value = std::move(Text());
            break;
        case Token::value_integer:
            value = Integer();
            break;
        case Token::value_unsigned:
            value = Unsigned();
            break;
        case Token::value_float:
            value = Float();
            break;
        case Token::literal_true:
        case Token::literal_false:
            value = token_ == Token::literal_true;
            break;
        // A default Json is already null.
        case Token::literal_null:
            break;
        default:
            SyntaxError();
    }
    Advance();
    return value;
}
