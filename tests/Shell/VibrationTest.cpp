/*
 * Follows a vibration request from AudioManager through VibrationController to the device by
 * reading the calls recorded on the Android bridge. The scene holds just those two components.
 * Taking the calls also empties the record, so a test sees what happened since it last looked.
 */
#include <stdexcept>
#include <string>

#include "Engine/Platform/Platform.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Feedback/Vibration.h"
#include "Shell/Feedback/VibrationController.h"
#include "Support/GameFixture.h"

namespace {

class VibrationTest : public ShellFixture {
  protected:
    void SetUp() override {
        // Set before the base SetUp, which starts the game with this scene.
        build = [](engine::Engine& e) {
            engine::GameObject* o = e.CreateObject("Audio");
            o->AddComponent<AudioManager>();
            o->AddComponent<VibrationController>();
        };
        ShellFixture::SetUp();
        // Drops whatever the start itself recorded.
        Calls();
    }
    std::vector<std::string> Calls() { return engine::AndroidBridge::Current().TakeCalls(); }
};

TEST_F(VibrationTest, StrengthsMapToDeviceCalls) {
    struct Case {
        VibrationType type;
        int64_t value;
        const char* call;
    };
    // The value is 45 in each row to show that only Custom passes it on; the other types use fixed
    // durations.
    const Case cases[] = {
        {VibrationType::Custom, 45, "vibrate 45"},
        {VibrationType::Low, 45, "vibrate 15"},
        {VibrationType::Medium, 45, "vibrate 25"},
        {VibrationType::Light, 45, "vibrate 400"},
    };
    for (const auto& c : cases) {
        AudioManager::Instance->MakeVibrate(c.type, c.value);
        EXPECT_EQ(Calls(), (std::vector<std::string>{c.call})) << static_cast<int>(c.type);
    }
}

TEST_F(VibrationTest, VibrationOffMakesNoDeviceCallAtAll) {
    // Vibration starts switched on, so one toggle turns it off.
    AudioManager::Instance->SetVibrateOnOff();
    for (auto type :
         {VibrationType::Light, VibrationType::Low, VibrationType::Medium, VibrationType::Custom})
        AudioManager::Instance->MakeVibrate(type, 45);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(VibrationTest, UndefinedTypeIsRefusedNamingTheArgument) {
    try {
        AudioManager::Instance->MakeVibrate(static_cast<VibrationType>(9), 10);
        FAIL() << "expected out_of_range";
    } catch (const std::out_of_range& e) {
        // The exception text is exactly the argument's name.
        EXPECT_STREQ(e.what(), "vibe");
    }
    EXPECT_TRUE(Calls().empty());
}

TEST_F(VibrationTest, ControllerAndBridgeCalls) {
    VibrationController::instance->TapCancelVibrate();
    Vibration::VibrateNope();
    EXPECT_EQ(Calls().size(), 2u);
    EXPECT_TRUE(Vibration::HasVibrator());
}

TEST_F(VibrationTest, MissingControllerOnlyWarns) {
    engine::Destroy(VibrationController::instance);
    // The destroyed controller is gone once a frame has run, and the instance then reads as null.
    Frames(1);
    ASSERT_EQ(VibrationController::instance, nullptr);
    engine::Log::Capture capture;
    AudioManager::Instance->MakeVibrate(VibrationType::Low, 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "VibrationController"));
}

}  // namespace
