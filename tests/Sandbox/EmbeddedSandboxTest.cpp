/*
 * Checks what the game sets up around its embedded sandbox: when one is started, which settings
 * win, which files stay behind and whose clock it follows. Each test builds a GameHost through
 * Launch and then looks at the host, its files or the settings in force from ActiveDeployment().
 * Where the sandbox's own verdict matters, QueryAt sends a signed query straight to it, past the
 * game's clients, with a timestamp the test picks.
 */
#include <sys/stat.h>

#include <fstream>

#include "App/Deployment.h"
#include "App/EmbeddedSandbox.h"
#include "App/GameHost.h"
#include "Net/Config/FunctionDefine.h"
#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

class EmbeddedSandboxTest : public ScratchFolderTest<> {
  protected:
    EmbeddedSandboxTest() : ScratchFolderTest("embedded-sandbox") {}

    // No value means no deployment file, and emptyScene swaps in a scene builder that does
    // nothing. No frames are run here.
    void Launch(std::optional<std::string> deploymentJson = std::nullopt, bool emptyScene = false) {
        GameOptions options;
        options.dataDir = folder_ / "data";
        options.seed = 7;
        if (emptyScene)
            options.buildScene = [](engine::Engine&) {};
        if (deploymentJson) {
            options.deployment = folder_ / "deployment.json";
            std::ofstream(*options.deployment) << *deploymentJson;
        }
        host_ = std::make_unique<GameHost>(options);
    }
    void TearDown() override {
        host_.reset();
        ScratchFolderTest::TearDown();
    }
    // A pay-center order query signed with the running game's settings at a given time.
    nlohmann::json QueryAt(long long timestamp, const std::string& orderNo = "PC1") {
        const Deployment& d = ActiveDeployment();
        // The nonce comes from the timestamp, 100 giving n100, so two calls for the same second
        // share one.
        Pairs params = {{"nonce", "n" + std::to_string(timestamp)},
                        {"app_key", d.payCenterAppKey},
                        {"app_user_id", "1"},
                        {"order_no", orderNo},
                        {"timestamp", std::to_string(timestamp)}};
        // Signed before the signature joins the query, so it covers just these five pairs. The
        // values are then appended unescaped, so orderNo must need no URL encoding.
        std::string query = "signature=" + SignPayCenter(params, d.payCenterAppSecret);
        for (const auto& [k, v] : params)
            query += "&" + k + "=" + v;
        httplib::Client client(d.payCenterUrl);
        return Json(client.Get("/api/v1/client/orders/query?" + query));
    }
    long long GameWallClock() { return static_cast<long long>(host_->engine().clock().WallNow()); }

    std::unique_ptr<GameHost> host_;
};

TEST_F(EmbeddedSandboxTest, WithoutDeploymentTheGameServesItsShopFromTheSandbox) {
    Launch();
    ASSERT_NE(host_->sandbox(), nullptr);
    const Deployment& d = ActiveDeployment();
    EXPECT_TRUE(d.payCenterUrl.starts_with("http://127.0.0.1:")) << d.payCenterUrl;
    EXPECT_TRUE(d.isPayCenter);
    EXPECT_TRUE(d.sandboxServing);
    ASSERT_NE(FunctionDefine::Instance, nullptr);
    EXPECT_TRUE(FunctionDefine::Instance->isSandbox);
    EXPECT_EQ(FunctionDefine::Instance->payCenterUrl, d.payCenterUrl);

    const auto keysFile = folder_ / "data" / "sandbox" / "keys.json";
    struct stat info {};
    ASSERT_EQ(stat(keysFile.c_str(), &info), 0);
    // The mask drops the file-type bits: 0100600 becomes 0600, readable and writable by the owner
    // only, as the file holds secrets.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto kept = nlohmann::json::parse(std::ifstream(keysFile));
    EXPECT_EQ(kept["payCenterAppSecret"], d.payCenterAppSecret);
    EXPECT_EQ(kept["authKey"], d.authKey);
    // The file keeps the word, not the address in use, which includes a port.
    EXPECT_EQ(kept["payCenterUrl"], "sandbox");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "data" / "sandbox" / "orders.db"));
}

TEST_F(EmbeddedSandboxTest, ARelaunchKeepsTheKeysAndFindsTheOrders) {
    Launch();
    const std::string secret = ActiveDeployment().payCenterAppSecret;
    sandbox::Order order;
    order.service = "paycenter";
    order.channel = "paypal";
    order.appOrderId = "kept";
    order.amount = 5;
    order.currency = "USD";
    // Written straight into the running sandbox's orders, so the query below can find it only if
    // the relaunch kept it.
    const std::string orderNo =
        host_->sandbox()->server().Orders().Create(order, "PC").order.orderNo;
    host_->Relaunch();
    EXPECT_EQ(ActiveDeployment().payCenterAppSecret, secret);
    const auto reply = QueryAt(GameWallClock(), orderNo);
    EXPECT_EQ(reply["status"], 1) << reply.dump();
    EXPECT_EQ(reply["data"]["app_order_id"], "kept");
}

TEST_F(EmbeddedSandboxTest, TheSandboxKeepsTheGamesClock) {
    // An empty scene, so that many frames cost little.
    Launch(std::nullopt, true);
    host_->Seconds(400);
    // A seeded run's clock starts at a fixed instant and moves with the frames only; the
    // sandbox follows it past its own timestamp window.
    EXPECT_EQ(QueryAt(GameWallClock())["error"]["error_code"], 4040);
    const auto systemNow = static_cast<long long>(sandbox::SystemSeconds());
    // No order PC1 was created, so both queries fail; the differing codes show that the first got
    // past the timestamp check and the second did not.
    EXPECT_EQ(QueryAt(systemNow)["error"]["error_code"], 4003);
}

TEST_F(EmbeddedSandboxTest, ASandboxDeploymentKeepsItsSwitches) {
    Launch(R"({"payCenterUrl": "sandbox", "isPayCenter": false, "isOpenMessageEncrypt": true,
               "authKey": "ignored", "serverEmail": "help@example.com"})");
    ASSERT_NE(host_->sandbox(), nullptr);
    const Deployment& d = ActiveDeployment();
    EXPECT_FALSE(d.isPayCenter);
    EXPECT_TRUE(d.isOpenMessageEncrypt);
    EXPECT_EQ(d.serverEmail, "help@example.com");
    // The file's authKey gives way to another key, while the switches and the mail address above
    // are taken over.
    EXPECT_NE(d.authKey, "ignored");
    EXPECT_TRUE(d.payCenterUrl.starts_with("http://127.0.0.1:"));
}

TEST_F(EmbeddedSandboxTest, RealServicesStartNoSandbox) {
    Launch(R"({"payCenterUrl": "http://127.0.0.1:9", "authKey": "k"})");
    EXPECT_EQ(host_->sandbox(), nullptr);
    EXPECT_FALSE(ActiveDeployment().sandboxServing);
    EXPECT_FALSE(FunctionDefine::Instance->isSandbox);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "data" / "sandbox"));
}

}  // namespace
}  // namespace sandbox_test
