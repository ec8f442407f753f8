/*
 * Turns form fields into what libcurl can send: one percent-escaped string, or a MIME body with a
 * part for each field. HttpTransfer calls NeedsMultipart to choose between the two for a body,
 * while a GET or HEAD form goes straight to UrlEncoded for its query. Both encoders keep the
 * fields in their given order and hold no state between calls.
 */
#include "Engine/Http/HttpForm.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>

#include "Engine/Http/CurlLibrary.h"

namespace engine {
namespace {

std::string Escape(const std::string& text) {
    if (text.size() > static_cast<size_t>(INT_MAX))
        throw std::length_error("form value too long to encode");
    // A length of 0 makes libcurl measure the text itself, which still yields an empty result
    // because data() ends in a NUL.
    std::unique_ptr<char, decltype(Curl().free)> escaped(
        Curl().easy_escape(nullptr, text.data(), static_cast<int>(text.size())), Curl().free);
    if (!escaped)
        throw std::bad_alloc();
    return escaped.get();
}

bool AddPart(curl_mime* mime, const HttpFormField& field) {
    curl_mimepart* part = Curl().mime_addpart(mime);
    if (!part)
        return false;
    bool ok = Curl().mime_name(part, field.name.c_str()) == CURLE_OK &&
              Curl().mime_data(part, field.value.data(), field.value.size()) == CURLE_OK;
    if (ok && !field.fileName.empty())
        ok = Curl().mime_filename(part, field.fileName.c_str()) == CURLE_OK;
    // The caller's type wins; a text field without one sets none and leaves the choice to libcurl.
    const std::string type = !field.contentType.empty() ? field.contentType
                             : field.binary             ? "application/octet-stream"
                                                        : "";
    if (ok && !type.empty())
        ok = Curl().mime_type(part, type.c_str()) == CURLE_OK;
    return ok;
}

}  // namespace

// Counts UTF-8 characters, not bytes: every byte but a continuation byte starts one.
size_t HttpForm::Characters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // "é" is C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not, giving one
        // character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool HttpForm::NeedsMultipart(const std::vector<HttpFormField>& fields) {
    return std::any_of(fields.begin(), fields.end(), [](const HttpFormField& field) {
        // A text of 256 characters is still escaped; 257 makes the whole form multipart.
        return field.binary || Characters(field.value) > kLongestEscapedValue;
    });
}

std::string HttpForm::UrlEncoded(const std::vector<HttpFormField>& fields) {
    std::string encoded;
    for (const auto& field : fields) {
        // Each pair adds at least its '=', so only the first field finds the string empty.
        if (!encoded.empty())
            encoded += '&';
        encoded += Escape(field.name) + '=' + Escape(field.value);
    }
    return encoded;
}

curl_mime* HttpForm::Multipart(CURL* easy, const std::vector<HttpFormField>& fields) {
    curl_mime* mime = Curl().mime_init(easy);
    if (!mime)
        return nullptr;
    for (const auto& field : fields) {
        if (!AddPart(mime, field)) {
            // Frees the parts already added along with the body.
            Curl().mime_free(mime);
            return nullptr;
        }
    }
    return mime;
}

}  // namespace engine
