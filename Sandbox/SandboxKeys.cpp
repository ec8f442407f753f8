#include "Sandbox/SandboxKeys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "Engine/Core/Log.h"
#include "Engine/Crypto/SecureRandom.h"
#include "Sandbox/PrivateFiles.h"

namespace sandbox {
namespace {

constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsAesKeyLength(size_t length) {
    return length == 16 || length == 24 || length == 32;
}

// Text that is not JSON gives a discarded value, which is no object, so bad syntax needs no
// exception. All four keys must be non-empty strings and pass IsUsable; one bad key rejects the
// whole set.
std::optional<Keys> ParseKeys(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    Keys keys;
    const auto read = [&](const char* name, std::string& into) {
        auto it = json.find(name);
        if (it == json.end() || !it->is_string())
            return false;
        into = it->get<std::string>();
        return !into.empty();
    };
    if (!read("payCenterAppKey", keys.appKey) || !read("payCenterAppSecret", keys.appSecret) ||
        !read("authKey", keys.authKey) || !read("messageEncryptKey", keys.messageEncryptKey))
        return std::nullopt;
    if (!keys.IsUsable())
        return std::nullopt;
    return keys;
}

// The file is kept under a name with the Unix time, so its keys can still be recovered by hand.
void SetAside(const std::filesystem::path& file) {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::error_code ignored;
    const auto aside = file.string() + ".unusable-" + std::to_string(stamp);
    std::filesystem::rename(file, aside, ignored);
    engine::Log::Warning("Sandbox: the keys in " + file.string() +
                         " cannot be used; fresh keys were drawn and the old file kept as " +
                         aside);
}

// write may take only part of the text, so the loop goes on from what was written. On failure the
// descriptor is closed here before the throw, and the caller must not close it again.
void WriteAll(int fd, const std::string& text, const std::string& name) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            ::close(fd);
            throw std::runtime_error("Sandbox: cannot write " + name);
        }
        written += static_cast<size_t>(n);
    }
}

}  // namespace

// The 32 characters of appSecret and messageEncryptKey are a length IsAesKeyLength accepts. With
// another length, the next start would set the saved file aside.
Keys Keys::Draw() {
    Keys keys;
    keys.appKey = "sandbox-" + engine::SecureRandom::Text(16, kAlphabet);
    keys.appSecret = engine::SecureRandom::Text(32, kAlphabet);
    keys.authKey = engine::SecureRandom::Text(32, kAlphabet);
    keys.messageEncryptKey = engine::SecureRandom::Text(32, kAlphabet);
    return keys;
}

bool Keys::IsUsable() const {
    return !appKey.empty() && !authKey.empty() && IsAesKeyLength(appSecret.size()) &&
           IsAesKeyLength(messageEncryptKey.size());
}

// ParseKeys reads back only the four keys. The other fields are written from here each time, so a
// change made to them by hand is lost at the next WriteKeysFile.
std::string DeploymentJson(const Keys& keys, const std::string& payCenterUrl) {
    nlohmann::ordered_json json;
    json["payCenterUrl"] = payCenterUrl;
    json["payCenterAppKey"] = keys.appKey;
    json["payCenterAppSecret"] = keys.appSecret;
    json["isOpenMessageEncrypt"] = false;
    json["messageEncryptKey"] = keys.messageEncryptKey;
    json["authKey"] = keys.authKey;
    json["buildCode"] = "1";
    json["isPayCenter"] = true;
    return json.dump(2) + "\n";
}

Keys LoadOrDrawKeys(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened, as on a first start, leads straight to new keys with nothing
    // set aside.
    if (!in)
        return Keys::Draw();
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    if (auto keys = ParseKeys(text.str()))
        return *keys;
    SetAside(file);
    return Keys::Draw();
}

void WriteKeysFile(const std::filesystem::path& file, const Keys& keys,
                   const std::string& payCenterUrl) {
    if (file.has_parent_path())
        MakePrivateFolders(file.parent_path());
    const std::string text = DeploymentJson(keys, payCenterUrl);
    // Most starts find the file as they would write it; rewriting it would only cost a sync.
    if (std::ifstream in(file, std::ios::binary); in) {
        std::stringstream existing;
        existing << in.rdbuf();
        if (existing.str() == text) {
            ::chmod(file.c_str(), 0600);
            return;
        }
    }
    const std::string temporary = file.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("Sandbox: cannot write the keys file " + file.string());
    // A file left by an older run may carry a wider mode; the secrets need the narrow one.
    ::fchmod(fd, 0600);
    WriteAll(fd, text, file.string());
    ::fsync(fd);
    ::close(fd);
    std::error_code renamed;
    std::filesystem::rename(temporary, file, renamed);
    if (renamed)
        throw std::runtime_error("Sandbox: cannot write the keys file " + file.string());
}

}  // namespace sandbox
