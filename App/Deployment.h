#pragma once

#include <filesystem>
#include <optional>
#include <string>

class FunctionDefine;

// The deployment settings of one installation: the payment configuration and the addresses the
// shell uses. They come from a JSON file given with --deployment FILE; keys and secrets are never
// built into the program.
struct Deployment {
    std::string payCenterUrl;
    std::string payCenterAppKey;
    std::string payCenterAppSecret;
    bool isOpenMessageEncrypt = false;
    std::string messageEncryptKey;
    std::string authKey;
    std::string buildCode;
    bool isPayCenter = false;
    std::string serverEmail;
    // The page the reachability check fetches; empty probes payCenterUrl.
    std::string connectionProbeUrl;
    // The store page the rate prompt opens.
    std::string storeUrl;
    std::string iosStoreUrl;
    // Set by the runner, never read from the file: the local sandbox serves both services, so
    // the shop shows that no money moves.
    bool sandboxServing = false;
};

// The payCenterUrl that asks for the sandbox inside the game (also the meaning of no deployment
// file at all).
inline constexpr const char* kSandboxPayCenterUrl = "sandbox";

// Reads a deployment file. A missing or unreadable file, text that is not JSON or a field of the
// wrong type gives nothing and a logged warning; absent fields keep their defaults.
std::optional<Deployment> ReadDeployment(const std::filesystem::path& file);
// Parses deployment JSON text with the same rules.
std::optional<Deployment> ParseDeployment(const std::string& jsonText);
// Reads the file into the payment configuration; false (configuration unchanged) on failure.
bool LoadDeployment(const std::filesystem::path& file, FunctionDefine& target);
void ApplyDeployment(const Deployment& deployment, FunctionDefine& target);

// The settings the scene is built with (set by the runner before the scene is built; empty
// defaults otherwise).
void SetActiveDeployment(Deployment deployment);
const Deployment& ActiveDeployment();
