#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Reads JSON text token by token with the JSON library's own lexer, so records can be filled
// straight from the text without building a document first (a large reply is read in one pass).
// Nests at most maxDepth levels; every failure is a JsonMapError.
class JsonReader {
  public:
    using Json = nlohmann::ordered_json;
    using Adapter = decltype(nlohmann::detail::input_adapter(std::declval<const char*>(),
                                                             std::declval<const char*>()));
    using Lexer = nlohmann::detail::lexer<Json, Adapter>;
    using Token = Lexer::token_type;

    JsonReader(std::string_view text, int maxDepth);

    Token token() const { return token_; }
    void Advance() { token_ = lexer_.scan(); }
    std::string& Text() { return lexer_.get_string(); }
    int64_t Integer() { return lexer_.get_number_integer(); }
    uint64_t Unsigned() { return lexer_.get_number_unsigned(); }
    double Float() { return lexer_.get_number_float(); }

    // Consumes the expected token or stops with a syntax error.
    void Expect(Token expected);
    // After a value inside a list or object: true when another one follows.
    bool NextInList(Token closing);
    void Enter();
    void Leave() { --depth_; }
    [[noreturn]] void SyntaxError();
    // The name of what the current token starts, for errors of type.
    const char* TokenTypeName() const;

    // Skips the value starting at the current token.
    void Skip();
    // Builds the value starting at the current token as a document.
    Json Build();

  private:
    // Build's cases: a list or an object starting at its opening token, or a single value.
    Json BuildArray();
    Json BuildObject();
    Json BuildScalar();

    Lexer lexer_;
    Token token_;
    int depth_ = 0;
    int maxDepth_;
};
