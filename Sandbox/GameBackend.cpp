#include "Sandbox/GameBackend.h"

#include <charconv>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Crypto/Aes.h"
#include "Engine/Crypto/Base64.h"
#include "Engine/Crypto/CryptoError.h"
#include "Engine/Crypto/Zlib.h"
#include "Sandbox/Signatures.h"

namespace sandbox {
namespace {

// A JSON member as the signature saw it: strings as they are, anything else as JSON text.
std::string MemberText(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// A nested value becomes compact JSON text: {"a": {"b": 1}, "c": "x"} gives a = {"b":1} and c = x,
// without quotes around the x.
Params MembersOf(const nlohmann::json& object) {
    Params params;
    for (auto it = object.begin(); it != object.end(); ++it)
        params.emplace_back(it.key(), MemberText(it.value()));
    return params;
}

// The body cipher of the envelope: Base64 of a 16-byte IV followed by AES-CBC with PKCS#7.
std::string DecryptBody(const std::string& base64, const std::string& key) {
    const std::string raw = engine::Base64::DecodeOrThrow(base64);
    // PKCS#7 pads even an empty text to a full block, so the shortest valid body is the IV plus
    // one block, 32 bytes.
    if (raw.size() < 2 * engine::Aes::kBlock)
        throw engine::CryptoError("the encrypted body is too short");
    return engine::Aes::Decrypt({.key = key, .iv = std::string_view(raw).substr(0, 16)},
                                std::string_view(raw).substr(16));
}

}  // namespace

GameBackend::GameBackend(SandboxContext& context) : context_(context) {
    AddRoutes();
}

WireReply GameBackend::Ok(nlohmann::ordered_json data) {
    WireReply reply;
    reply.document = nlohmann::ordered_json{{"code", kSucc},
                                            {"time", context_.NowSeconds()},
                                            {"message", "ok"},
                                            {"data", std::move(data)}};
    return reply;
}

WireReply GameBackend::Refuse(int code, const std::string& error) {
    WireReply reply;
    reply.document = nlohmann::ordered_json{{"code", code},
                                            {"time", context_.NowSeconds()},
                                            {"message", code == kSignError ? "SignError" : "error"},
                                            {"error", error}};
    return reply;
}

// The caller must have found the encrypted member already, since its iterator is used here without
// a comparison to end(). params is written only on success.
bool GameBackend::OpenEnvelope(const nlohmann::json& envelope, Params& params, WireReply& refusal) {
    const auto encrypted = envelope.find("encrypted");
    const auto timestamp = envelope.find("timestamp");
    const auto signature = envelope.find("signature");
    if (!encrypted->is_string() || timestamp == envelope.end() || signature == envelope.end() ||
        !signature->is_string()) {
        refusal = Refuse(kCommonError, "the encrypted envelope is incomplete");
        return false;
    }
    // This signature covers the encrypted text as sent, still encoded, together with the
    // timestamp, so a mismatch ends the work before anything is decoded.
    const std::string expected = EnvelopeSignature(encrypted->get<std::string>(),
                                                   MemberText(*timestamp), context_.keys().authKey);
    if (!SameSignature(expected, signature->get<std::string>())) {
        refusal = Refuse(kSignError, "the envelope's signature does not match");
        return false;
    }
    nlohmann::json inner;
    try {
        // The layers come off from the outside in: Base64, zlib, then in DecryptBody a second
        // Base64 and the AES.
        const std::string compressed = engine::Base64::DecodeOrThrow(encrypted->get<std::string>());
        const std::string cipher = engine::Zlib::Decompress(compressed, 2u << 20);
        inner = nlohmann::json::parse(DecryptBody(cipher, context_.keys().messageEncryptKey),
                                      nullptr, false);
    } catch (const engine::CryptoError&) {
        refusal = Refuse(kCommonError, "the encrypted body cannot be opened");
        return false;
    }
    // The parse above does not throw but gives a discarded value, so this test catches broken JSON
    // as well as an array or a number.
    if (!inner.is_object()) {
        refusal = Refuse(kCommonError, "the encrypted body is no JSON object");
        return false;
    }
    // Only the inner members go on. The signature and timestamp that Handle checks must therefore
    // stand inside the encrypted body, besides those of the envelope.
    params = MembersOf(inner);
    return true;
}

bool GameBackend::ReadJsonBody(const WireRequest& request, Params& params, WireReply& refusal) {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        refusal = Refuse(kCommonError, "the body is no JSON object");
        return false;
    }
    if (body.contains("encrypted"))
        return OpenEnvelope(body, params, refusal);
    params = MembersOf(body);
    return true;
}

std::string GameBackend::CheckTimestamp(const Params& params) {
    const std::string* text = nullptr;
    for (const auto& [key, value] : params)
        if (key == "timestamp")
            text = &value;
    const auto seconds = text ? WholeInteger(*text) : std::nullopt;
    if (!seconds)
        return "the timestamp is missing or no whole number of seconds";
    if (std::fabs(static_cast<double>(*seconds) - context_.Now()) >
        SandboxContext::kTimestampWindow)
        return "the timestamp is more than 300 s away from the server's clock";
    return {};
}

WireReply GameBackend::Handle(const WireRequest& received) {
    WireRequest request = received;
    WireReply refusal;
    if (request.contentType.starts_with("application/json") &&
        !ReadJsonBody(received, request.params, refusal))
        return refusal;
    // Checked first: whatever passes may be stored, echoed and written as JSON.
    if (const std::string bad = FirstNonUtf8(request.params); !bad.empty())
        return Refuse(kCommonError, bad + " is not UTF-8 text");
    const std::string* signature = request.Find("signature");
    if (!signature ||
        !SameSignature(BackendSignature(request.params, context_.keys().authKey, request.isGet),
                       *signature)) {
        engine::Log::Info("Sandbox: refused " + request.api + ": wrong signature");
        return Refuse(kSignError, "the signature does not match");
    }
    if (std::string problem = CheckTimestamp(request.params); !problem.empty())
        return Refuse(kCommonError, problem);
    auto route = routes_.find(request.api);
    WireReply reply;
    if (route != routes_.end())
        reply = route->second(request);
    else if (request.api.starts_with("charge/create/"))
        reply = CreateCharge(request);
    else
        return Refuse(kCommonError, "unknown path " + request.api);
    const std::string* zip = request.Find("gz_compress");
    reply.zip = zip && *zip == "1";
    return reply;
}

}  // namespace sandbox
