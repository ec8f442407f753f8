#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sandbox {

// Compact JSON written straight into its text, for the answers the clients poll for most, where
// building a document only to write it out cost more than the rest of the answer. The text is
// what DumpJson writes for the same document, replacement characters for text that is not
// UTF-8 included, so a client cannot tell the two apart.
class JsonText {
  public:
    // Room for a whole answer of the pay center, so it is written without growing.
    JsonText() { text_.reserve(320); }
    // "key":{ ... until the matching Close().
    JsonText& Open(std::string_view key);
    JsonText& Close();
    JsonText& Field(std::string_view key, std::string_view text);
    JsonText& Field(std::string_view key, int64_t number);
    // The text, every object still open closed; the writer is spent.
    std::string Take();

  private:
    void Key(std::string_view key);
    void String(std::string_view text);

    std::string text_ = "{";
    int open_ = 1;
    bool first_ = true;
};

}  // namespace sandbox
