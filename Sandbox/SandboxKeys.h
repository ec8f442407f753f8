#pragma once

#include <filesystem>
#include <string>

namespace sandbox {

// The keys one sandbox signs and checks with. They are drawn from the system's cryptographic
// generator for one data folder and kept in it, never built into the program.
struct Keys {
    std::string appKey;
    std::string appSecret;
    std::string authKey;
    std::string messageEncryptKey;

    static Keys Draw();
    // The app secret and the message key are AES keys, so their length must be one.
    bool IsUsable() const;
};

// The deployment settings that reach a sandbox: the JSON the game reads with --deployment.
std::string DeploymentJson(const Keys& keys, const std::string& payCenterUrl);

// Reads the keys from a deployment file, or draws fresh ones when the file does not exist yet.
// A file that cannot be used (not JSON, keys missing or of the wrong length) is set aside with a
// logged warning and fresh keys are drawn, so a damaged file never stops the shop.
Keys LoadOrDrawKeys(const std::filesystem::path& file);

// Writes the deployment settings readable by the owner only (mode 0600); the file is replaced
// whole, so a crash never leaves half of it. Throws std::runtime_error naming the file.
void WriteKeysFile(const std::filesystem::path& file, const Keys& keys,
                   const std::string& payCenterUrl);

}  // namespace sandbox
