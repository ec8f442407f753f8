#include "Sandbox/RequestFraming.h"

#include <charconv>
#include <optional>

namespace sandbox {
namespace {

constexpr std::string_view kCrlf = "\r\n";
// A chunk-size line longer than this is no chunk size.
constexpr size_t kMaxChunkLine = 1024;

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<size_t> WholeNumber(std::string_view text, int base) {
    size_t value = 0;
    if (text.empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

Framing Refuse(int status, std::string reason) {
    return {Framing::State::Refused, 0, status, std::move(reason)};
}

struct Head {
    bool chunked = false;
    std::optional<size_t> contentLength;
};

// The body's framing named by the head's fields, or the refusal.
std::optional<Framing> ReadHead(std::string_view head, Head& out) {
    bool transferEncoding = false;
    size_t at = head.find(kCrlf) + kCrlf.size();  // past the request line
    while (at < head.size()) {
        const size_t end = head.find(kCrlf, at);
        const std::string_view line = head.substr(at, end - at);
        at = end + kCrlf.size();
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (SameName(name, "Content-Length")) {
            const auto length = WholeNumber(value, 10);
            if (!length || (out.contentLength && *out.contentLength != *length))
                return Refuse(400, "the Content-Length is not one whole number");
            out.contentLength = length;
        } else if (SameName(name, "Transfer-Encoding")) {
            if (transferEncoding || !SameName(value, "chunked"))
                return Refuse(400, "the only Transfer-Encoding understood is chunked");
            transferEncoding = out.chunked = true;
        }
    }
    if (out.chunked && out.contentLength)
        return Refuse(400, "a request may not carry both Content-Length and Transfer-Encoding");
    return std::nullopt;
}

// The end of a chunked body that starts at `at`, or the refusal, or NeedMore.
Framing FrameChunks(std::string_view received, size_t at, size_t maxBody) {
    size_t body = 0;
    while (true) {
        const size_t lineEnd = received.find(kCrlf, at);
        if (lineEnd == std::string_view::npos)
            return received.size() - at > kMaxChunkLine
                       ? Refuse(400, "the chunked body is malformed: a chunk size line is too long")
                       : Framing{};
        std::string_view sizeText = received.substr(at, lineEnd - at);
        sizeText = Trimmed(sizeText.substr(0, sizeText.find(';')));
        const auto size = WholeNumber(sizeText, 16);
        if (!size)
            return Refuse(400, "the chunked body is malformed: a chunk size is no hex number");
        at = lineEnd + kCrlf.size();
        if (*size == 0)
            break;
        if (*size > maxBody || (body += *size) > maxBody)
            return Refuse(413, "the body is larger than 1 MiB");
        if (received.size() < at + *size + kCrlf.size())
            return {};
        if (received.substr(at + *size, kCrlf.size()) != kCrlf)
            return Refuse(400, "the chunked body is malformed: a chunk does not end in CRLF");
        at += *size + kCrlf.size();
    }
    // Trailer fields up to an empty line.
    while (true) {
        const size_t lineEnd = received.find(kCrlf, at);
        if (lineEnd == std::string_view::npos)
            return {};
        const bool last = lineEnd == at;
        at = lineEnd + kCrlf.size();
        if (last)
            return {Framing::State::Complete, at, 0, {}};
    }
}

}  // namespace

Framing FrameRequest(std::string_view received, const FramingLimits& limits) {
    const size_t headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string_view::npos)
        return received.size() > limits.maxHeadBytes
                   ? Refuse(431, "the request's head is larger than 64 KiB")
                   : Framing{};
    if (headEnd + 2 > limits.maxHeadBytes)
        return Refuse(431, "the request's head is larger than 64 KiB");
    const size_t bodyStart = headEnd + 4;
    Head head;
    if (auto refusal = ReadHead(received.substr(0, headEnd + 2), head))
        return *refusal;
    if (head.chunked)
        return FrameChunks(received, bodyStart, limits.maxBodyBytes);
    const size_t length = head.contentLength.value_or(0);
    if (length > limits.maxBodyBytes)
        return Refuse(413, "the body is larger than 1 MiB");
    if (received.size() < bodyStart + length)
        return {};
    return {Framing::State::Complete, bodyStart + length, 0, {}};
}

}  // namespace sandbox
