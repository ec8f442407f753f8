/*
 * Reads deployment settings from JSON, checks them and hands them on by two routes. ReadDeployment
 * loads the text and ParseDeployment turns it into a Deployment or nothing; ApplyDeployment then
 * copies the payment part into a FunctionDefine, while SetActiveDeployment keeps a whole
 * Deployment for the process, read back through ActiveDeployment.
 */
#include "App/Deployment.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Net/Config/FunctionDefine.h"

namespace {

// Built on first use, so it doesn't depend on the order in which statics are initialized. The
// object stays put when its contents are replaced, so a reference from ActiveDeployment then shows
// the new settings.
Deployment& Active() {
    static Deployment deployment;
    return deployment;
}

// An absent or null key counts as success and leaves out untouched, which is how the defaults in
// Deployment survive. Only a wrong type fails: "isPayCenter": "yes" does, since a string is not
// converted to a bool.
template <class T>
bool Read(const nlohmann::json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return true;
    try {
        out = it->get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        engine::Log::Warning(std::string("Deployment: the field ") + key + " has the wrong type");
        return false;
    }
}

// The services carry keys and payments: https everywhere, plain http only to this machine.
// "sandbox" asks for the services inside the game, which listen on this machine.
bool IsAllowedServiceUrl(const std::string& url) {
    if (url.empty() || url == kSandboxPayCenterUrl || url.starts_with("https://"))
        return true;
    for (const char* loopback : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        const std::string prefix = loopback;
        if (url.starts_with(prefix) &&
            (url.size() == prefix.size() || url[prefix.size()] == ':' || url[prefix.size()] == '/'))
            return true;
    }
    return false;
}

bool HasTrailingSlash(const std::string& url) {
    return !url.empty() && url.back() == '/';
}

}  // namespace

std::optional<Deployment> ParseDeployment(const std::string& jsonText) {
    // The last argument turns parse exceptions off; malformed text comes back as a discarded value
    // instead.
    const nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Warning("Deployment: the settings are not a JSON object");
        return std::nullopt;
    }
    Deployment d;
    // The chain stops at the first field of the wrong type, so a single warning is logged even if
    // several are wrong.
    const bool ok =
        Read(j, "payCenterUrl", d.payCenterUrl) && Read(j, "payCenterAppKey", d.payCenterAppKey) &&
        Read(j, "payCenterAppSecret", d.payCenterAppSecret) &&
        Read(j, "isOpenMessageEncrypt", d.isOpenMessageEncrypt) &&
        Read(j, "messageEncryptKey", d.messageEncryptKey) && Read(j, "authKey", d.authKey) &&
        Read(j, "buildCode", d.buildCode) && Read(j, "isPayCenter", d.isPayCenter) &&
        Read(j, "serverEmail", d.serverEmail) &&
        Read(j, "connectionProbeUrl", d.connectionProbeUrl) && Read(j, "storeUrl", d.storeUrl) &&
        Read(j, "iosStoreUrl", d.iosStoreUrl);
    if (!ok)
        return std::nullopt;
    if (!IsAllowedServiceUrl(d.payCenterUrl)) {
        engine::Log::Warning(
            "Deployment: payCenterUrl must be an https address (plain http only to 127.0.0.1)");
        return std::nullopt;
    }
    // The clients append their paths directly to the base address.
    while (HasTrailingSlash(d.payCenterUrl))
        d.payCenterUrl.pop_back();
    return d;
}

std::optional<Deployment> ReadDeployment(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::Warning("Deployment: cannot read " + file.string());
        return std::nullopt;
    }
    // An empty file gives empty text, which is not valid JSON, so it ends as nullopt too.
    std::stringstream text;
    text << in.rdbuf();
    return ParseDeployment(text.str());
}

// The probe and store addresses are not copied here. isSandbox comes from sandboxServing, which no
// JSON key sets.
void ApplyDeployment(const Deployment& d, FunctionDefine& target) {
    target.payCenterUrl = d.payCenterUrl;
    target.payCenterAppKey = d.payCenterAppKey;
    target.payCenterAppSecret = d.payCenterAppSecret;
    target.isOpenMessageEncrypt = d.isOpenMessageEncrypt;
    target.messageEncryptKey = d.messageEncryptKey;
    target.authKey = d.authKey;
    target.buildCode = d.buildCode;
    target.isPayCenter = d.isPayCenter;
    target.serverEmail = d.serverEmail;
    target.isSandbox = d.sandboxServing;
}

bool LoadDeployment(const std::filesystem::path& file, FunctionDefine& target) {
    // The file is read and checked in full before target is touched, so a failure can't leave it
    // half updated.
    auto d = ReadDeployment(file);
    if (!d)
        return false;
    ApplyDeployment(*d, target);
    return true;
}

void SetActiveDeployment(Deployment deployment) {
    Active() = std::move(deployment);
}

const Deployment& ActiveDeployment() {
    return Active();
}
