/*
 * Checks how a deployment JSON file becomes payment configuration: which fields are filled, which
 * files and service addresses are refused, and how the active deployment is set. The tests write a
 * file into a temporary folder or pass the text directly, then look at the resulting values and at
 * the captured warnings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "App/Deployment.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Net/Config/FunctionDefine.h"
#include "Support/TempDir.h"

namespace {

class DeploymentTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::SetEcho(false); }
    // Uses the same file name on each call, so a new text replaces the previous one. The stream is
    // closed before the path is returned.
    std::filesystem::path Write(const std::string& text) {
        auto file = dir_ / "deployment.json";
        std::ofstream(file) << text;
        return file;
    }
    TempDir folder_{"deployment"};
    // Initialised from folder_, so it must stay declared after it.
    std::filesystem::path dir_ = folder_.path();
};

TEST_F(DeploymentTest, FileFillsThePaymentConfiguration) {
    const auto file = Write(R"({"payCenterUrl": "http://127.0.0.1:9000/", "payCenterAppKey": "k",
        "payCenterAppSecret": "s", "isOpenMessageEncrypt": true, "messageEncryptKey": "m",
        "authKey": "a", "buildCode": "42", "isPayCenter": true, "serverEmail": "help@example.com",
        "connectionProbeUrl": "http://127.0.0.1:9000/ping", "storeUrl": "market://x"})");
    engine::Engine engine;
    auto* object = engine.CreateObject("Config");
    object->SetActive(false);
    auto* config = object->AddComponent<FunctionDefine>();
    ASSERT_TRUE(LoadDeployment(file, *config));
    EXPECT_EQ(config->payCenterUrl, "http://127.0.0.1:9000") << "no trailing slash";
    EXPECT_EQ(config->payCenterAppKey, "k");
    EXPECT_EQ(config->payCenterAppSecret, "s");
    EXPECT_TRUE(config->isOpenMessageEncrypt);
    EXPECT_EQ(config->messageEncryptKey, "m");
    EXPECT_EQ(config->authKey, "a");
    EXPECT_EQ(config->buildCode, "42");
    EXPECT_TRUE(config->isPayCenter);
    EXPECT_EQ(config->serverEmail, "help@example.com");
    // The probe and store addresses are read from the parsed deployment, not from the component.
    auto d = ReadDeployment(file);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->connectionProbeUrl, "http://127.0.0.1:9000/ping");
    EXPECT_EQ(d->storeUrl, "market://x");
}

TEST_F(DeploymentTest, BadFilesLeaveTheConfigurationAsItWas) {
    engine::Engine engine;
    auto* object = engine.CreateObject("Config");
    object->SetActive(false);
    auto* config = object->AddComponent<FunctionDefine>();
    config->authKey = "kept";
    // Must exist before the loads, so that it sees their warnings.
    engine::Log::Capture capture;
    // In turn: broken JSON, valid JSON that is not an object, a text where a boolean belongs and a
    // number where a text belongs.
    const std::string bad[] = {"{not json", "[1, 2]", R"({"isPayCenter": "yes"})",
                               R"({"authKey": 5})"};
    for (const auto& text : bad) {
        EXPECT_FALSE(LoadDeployment(Write(text), *config)) << text;
        EXPECT_EQ(config->authKey, "kept");
    }
    EXPECT_FALSE(LoadDeployment(dir_ / "missing.json", *config));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "Deployment"));
}

TEST_F(DeploymentTest, SampleFileReadsAndHoldsNoRealSecret) {
    auto d =
        ReadDeployment(std::filesystem::path(COINSTACK_SOURCE_DIR) / "App/deployment.sample.json");
    ASSERT_TRUE(d);
    // rfind with position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(d->payCenterUrl.rfind("http://127.0.0.1", 0), 0u);
    EXPECT_NE(d->payCenterAppSecret.find("replace"), std::string::npos);
}

TEST_F(DeploymentTest, ActiveDeploymentReachesTheScene) {
    Deployment d;
    d.serverEmail = "team@example.com";
    SetActiveDeployment(d);
    EXPECT_EQ(ActiveDeployment().serverEmail, "team@example.com");
    // The active deployment outlives the test, so it is set back to the default for tests that run
    // later in the process. A failed EXPECT above does not skip this.
    SetActiveDeployment({});
}

}  // namespace

TEST_F(DeploymentTest, ServiceAddressIsHttpsOrPlainHttpToThisMachineOnly) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // An empty address is accepted. Two refused ones merely begin like a local host,
    // 127.0.0.1.example.com and localhostile.net, so comparing prefixes would let them through.
    // The ftp case shows that a local host does not excuse another scheme.
    const Case cases[] = {
        {"https://pay.example.com", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:9000/", true},
        {"http://[::1]:9000", true},
        {"", true},
        {"http://pay.example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhostile.net", false},
        {"ftp://127.0.0.1", false},
    };
    engine::Log::Capture capture;
    for (const Case& c : cases) {
        const auto d = ParseDeployment(std::string(R"({"payCenterUrl": ")") + c.url + "\"}");
        EXPECT_EQ(d.has_value(), c.accepted) << c.url;
    }
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "payCenterUrl must be an https"));
}
