/*
 * Launches a scene holding one FunctionDefine component and checks what it does at start-up, how
 * its charge callback lists behave and how it stays the only instance. The fixture calls the build
 * hook for each launch, and the hook puts the new component in config_, which the tests then read.
 * Relaunch can plant settings or platform state ahead of the component, so a test sees start-up
 * react to them. The callback signatures are compared while compiling and need no launch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Net/Api/ServerTimeTool.h"
#include "Net/Config/FunctionDefine.h"
#include "Support/GameFixture.h"
#include "Util/HelperFuncs.h"

using engine::Settings;

namespace {

// The shared signatures as the network and payment code name them; a missing or changed one
// stops the build here. The envelope is only named, so its signatures are compared as types.
template <class Signature, class Function>
constexpr bool kDeclares = std::is_same_v<Signature, std::function<Function>>;
// The comparison is exact: a parameter changed from const std::string& to std::string fails here,
// even though most callers would still compile.
static_assert(kDeclares<CallbackDef::OnCallBackParams0, void()>);
static_assert(kDeclares<CallbackDef::OnCallBackParams1, void(int)>);
static_assert(kDeclares<CallbackDef::OnCallBackParams1_F, void(float)>);
static_assert(kDeclares<CallbackDef::OnCallBackParams2, void(engine::GameObject*)>);
static_assert(kDeclares<CallbackDef::OnCallBack1String, void(const std::string&)>);
static_assert(kDeclares<CallbackDef::OnCallBackResp, Response(const std::string&)>);
static_assert(
    kDeclares<CallbackDef::OnCallBackResp2, Response(const std::string&, const std::string&)>);
static_assert(kDeclares<CallbackDef::OnCallBackParamResp, void(const Response&)>);
// This one is a CallbackHandler and not a std::function, so kDeclares cannot express it. The
// charge tests below rely on its handlers being added and removed by value.
static_assert(
    std::is_same_v<CallbackDef::OnCallBackParams1_Commodity, CallbackHandler<const Commodity&>>);

// A launch of the configuration object alone on its own settings folder.
class FunctionDefineTest : public ShellFixture {
  protected:
    FunctionDefineTest() {
        // The stored hook runs before AddComponent, because the component reads the settings as it
        // starts; written afterwards they would come too late.
        build = [this](engine::Engine& e) {
            if (beforeScene_)
                beforeScene_();
            config_ = e.CreateObject("FunctionDefine")->AddComponent<FunctionDefine>();
        };
    }
    // Starts again with what beforeScene stores written before the scene is built.
    void Relaunch(std::function<void()> beforeScene = {}) {
        // Kept in a member because build reads it during the launch. The empty default replaces an
        // earlier hook, so a plain Relaunch() does not write old values again.
        beforeScene_ = std::move(beforeScene);
        ShellFixture::Relaunch();
    }

    // Set again by each launch; a copy taken before Relaunch must not be used after it.
    FunctionDefine* config_ = nullptr;

  private:
    std::function<void()> beforeScene_;
};

// Writes the handler's name and the pack id into one list, so a single comparison checks who was
// called, how often and in what order.
struct Recorder {
    std::vector<std::string> calls;
    void Credit(const Commodity& c) { calls.push_back("credit " + std::to_string(c.id)); }
    void Fail(const Commodity& c) { calls.push_back("fail " + std::to_string(c.id)); }
};

TEST_F(FunctionDefineTest, FirstStartDrawsAUserIdAndLaterStartsKeepIt) {
    ASSERT_EQ(FunctionDefine::Instance, config_);
    const int id = config_->userId;
    EXPECT_GE(id, 10000);
    EXPECT_LT(id, 50000);
    // The drawn id has to reach the settings as well, or the next launch would draw another.
    EXPECT_EQ(Settings::GetInt("Brindlewick_UserId"), id);
    EXPECT_EQ(HelperFuncs::GetUserId(), id);
    Relaunch();
    EXPECT_EQ(config_->userId, id);

    Relaunch([] { Settings::SetInt("Brindlewick_UserId", 7); });
    EXPECT_EQ(config_->userId, 7) << "an id outside the drawn range is used as it is";
    Relaunch([] { Settings::SetInt("Brindlewick_UserId", 0); });
    EXPECT_GE(config_->userId, 10000) << "0 means none yet";
}

TEST_F(FunctionDefineTest, StartUpAsksForMissingPermissionsAndSetsTheClientClock) {
    // The span is compared with the current Unix time; the 5 seconds allow for the time between
    // start-up and this line.
    EXPECT_NEAR(ServerTimeTool::ServerTimeSpanSeconds(), static_cast<double>(std::time(nullptr)),
                5);
    // Granted permissions are not asked for again.
    for (const auto& call : engine::AndroidBridge::Current().calls())
        EXPECT_EQ(call.find("requestPermission"), std::string::npos) << call;

    // Permissions are requested during start-up, so the flag has to be off before the scene is
    // built.
    Relaunch([] { engine::AndroidBridge::Current().permissionsGranted = false; });
    std::vector<std::string> requests;
    for (const auto& call : engine::AndroidBridge::Current().calls())
        if (call.rfind("requestPermission", 0) == 0)
            requests.push_back(call);
    // Comparing the whole list fixes the order of the two requests and rules out a third.
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "requestPermission android.permission.READ_PHONE_STATE",
                            "requestPermission android.permission.ACCESS_NETWORK_STATE"}));
}

TEST_F(FunctionDefineTest, ChargeListsCallEveryRegistrationInOrder) {
    Recorder r;
    auto credit = CallbackHandler<const Commodity&>::Of(&r, &Recorder::Credit, "Credit");
    auto fail = CallbackHandler<const Commodity&>::Of(&r, &Recorder::Fail, "Fail");
    Commodity pack;
    pack.id = 3;

    config_->OnChargeSucc(pack);  // nobody registered: nothing happens
    config_->chargeSuccessCallBackParams1 += credit;
    config_->chargeSuccessCallBackParams1 += credit;
    config_->OnChargeSucc(pack);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"credit 3", "credit 3"}));

    r.calls.clear();
    // Removes one registration, not all equal ones: two were added, so one call remains.
    config_->chargeSuccessCallBackParams1 -= credit;
    config_->chargeSuccessCallBackParams1 -= fail;  // never added: no change
    config_->OnChargeSucc(pack);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"credit 3"}));

    r.calls.clear();
    config_->chargeFailCallBackParams1.Add(fail);
    // The capture has to exist before the call whose log line it should hold.
    engine::Log::Capture capture;
    config_->OnChargeFailed(pack, 500, "declined", true);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"fail 3"}));
    EXPECT_TRUE(capture.Contains("OnChargeFailed commondity id = 3"));
}

TEST_F(FunctionDefineTest, FailureLineIsWrittenWithNoHandler) {
    engine::Log::Capture capture;
    Commodity pack;
    pack.id = 9;
    config_->OnChargeFailed(pack, 0, "", false);
    EXPECT_TRUE(capture.Contains("OnChargeFailed commondity id = 9"));
}

TEST_F(FunctionDefineTest, ASecondConfigurationRemovesItself) {
    engine::GameObject* second = engine().CreateObject("FunctionDefine2");
    auto* duplicate = second->AddComponent<FunctionDefine>();
    // Asked before the next frame, which removes the second object; the pointer must not be used
    // after that.
    EXPECT_TRUE(duplicate->IsDuplicate());
    engine().Frame();
    EXPECT_EQ(FunctionDefine::Instance, config_);
    EXPECT_EQ(engine().Find("FunctionDefine2"), nullptr);
}

TEST_F(FunctionDefineTest, SurvivesASceneLoadAndTheReloadedCopyGoes) {
    engine().AddScene("Game", [](engine::Engine& e) {
        e.CreateObject("SceneConfig")->AddComponent<FunctionDefine>();
        e.CreateObject("Marker");
    });
    engine().LoadScene("Game");
    engine().Frame();
    EXPECT_EQ(FunctionDefine::Instance, config_) << "the first one stays";
    EXPECT_NE(engine().Find("FunctionDefine"), nullptr);
    EXPECT_EQ(engine().Find("SceneConfig"), nullptr);
    // Marker proves that the new scene was really built, so the missing SceneConfig was removed
    // and not simply never created.
    EXPECT_NE(engine().Find("Marker"), nullptr);
}

}  // namespace
