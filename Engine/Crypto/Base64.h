#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Standard alphabet, "=" padding. Written without line breaks; read with or without them.
class Base64 {
  public:
    static std::string Encode(std::string_view bytes);
    // Spaces, tabs and line breaks anywhere are skipped, as common decoders do: a peer may wrap
    // its text at 76 characters (RFC 2045) or end it with a newline. Beyond them nothing for
    // text that is not strict Base64 (wrong length, foreign characters, padding anywhere but at
    // the end, more than two "=").
    static std::optional<std::string> Decode(std::string_view text);
    // As Decode, but raises CryptoError, for callers whose operation ends on bad input.
    static std::string DecodeOrThrow(std::string_view text);
};

}  // namespace engine
