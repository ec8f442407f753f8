/*
 * Checks which object a class's static instance pointer names when two are created, and that the
 * pointer is null once the engine is gone. Each table row supplies a way to add the component, a
 * way to read the pointer and the expected rule.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Shell/Feedback/AudioManager.h"
#include "Shell/Feedback/VibrationController.h"
#include "Shell/Screens/UiManager.h"
#include "Support/GameFixture.h"
#include "Util/GameSessionCounter.h"

namespace {

class StaticInstanceTest : public ShellFixture {};

// Two of a kind wake one after the other; the class's rule decides which one is the instance,
// and none is left behind once the engine goes.
TEST_F(StaticInstanceTest, EachClassKeepsTheInstanceItsRuleNamesAndLetsGoWithTheEngine) {
    enum class Keeps { First, Last, FirstAndRemovesSecond };
    struct Case {
        const char* name;
        std::function<engine::Component*(engine::GameObject*)> add;
        std::function<engine::Component*()> instance;
        Keeps keeps;
    };
    // The parameter o has a deduced type, so the template keyword is needed before AddComponent.
    const Case cases[] = {
        {"UiManager", [](auto* o) { return o->template AddComponent<UiManager>(); },
         [] { return UiManager::Instance; }, Keeps::Last},
        {"AudioManager", [](auto* o) { return o->template AddComponent<AudioManager>(); },
         [] { return AudioManager::Instance; }, Keeps::First},
        {"VibrationController",
         [](auto* o) { return o->template AddComponent<VibrationController>(); },
         [] { return VibrationController::instance; }, Keeps::First},
        {"GameSessionCounter",
         [](auto* o) { return o->template AddComponent<GameSessionCounter>(); },
         [] { return GameSessionCounter::instance; }, Keeps::FirstAndRemovesSecond},
    };
    for (const auto& c : cases) {
        engine::GameObject* firstObject = engine().CreateObject(std::string(c.name) + "1");
        engine::Component* first = c.add(firstObject);
        engine::GameObject* secondObject = engine().CreateObject(std::string(c.name) + "2");
        engine::Component* second = c.add(secondObject);
        EXPECT_EQ(c.instance(), c.keeps == Keeps::Last ? second : first) << c.name;
        // The Ref turns false when its object is destroyed, which a raw pointer can't show. The
        // frame that follows gives the removal time to happen.
        engine::Ref<engine::GameObject> secondRef = secondObject;
        Frames(1);
        EXPECT_EQ(static_cast<bool>(secondRef), c.keeps != Keeps::FirstAndRemovesSecond) << c.name;
        // No builder is set, so the new engine has none of these components and a non-null pointer
        // could only be a stale one.
        Relaunch();
        EXPECT_EQ(c.instance(), nullptr) << c.name << " outlived its engine";
    }
}

}  // namespace
