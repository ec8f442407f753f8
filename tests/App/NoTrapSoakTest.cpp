// Random play over the whole game, each sequence followed by one fixed way back to the board:
// a panel, prompt or dim the player cannot leave shows up as a sequence that never gets back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/GameHost.h"
#include "Deposit/Input/NoticeInputField.h"
#include "Deposit/Panels/CreditCardUI.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/StackMain.h"
#include "Shell/Screens/UiManager.h"
#include "Support/TempDir.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// Every control a script can press by name, by its scene path; a hidden one is a tap on the
// spot where it would be, as a player's finger would land there.
const std::vector<std::string> kPresses = {
    "Canvas/Play/DealButton",
    "Canvas/Play/MergeButton",
    "Canvas/Play/ShuffleButton",
    "Canvas/Play/SettingsBtn",
    "ShellCanvas/Settings/Panel/PlayBtn",
    "ShellCanvas/Settings/Panel/SoundBtn",
    "ShellCanvas/Settings/Panel/VibrateBtn",
    "Canvas/Play/DoubleRewardBtn",
    "Canvas/Play/CoinGiftBtn",
    "Canvas/Play/ShuffleAdBtn",
    "Canvas/Play/DealGiftBtn",
    "PersistentCanvas/CoinBar",
    "Canvas/Shop/Pack0",
    "Canvas/Shop/Pack3",
    "Canvas/Shop/Pack6",
    "Canvas/Shop/CloseButton",
    "DepositCanvas/DepositInfoUI/No_Main/Info/Channels/paypal",
    "DepositCanvas/DepositInfoUI/No_Main/Info/Channels/cash_app",
    "DepositCanvas/DepositInfoUI/No_Main/Info/Channels/credit_card",
    "DepositCanvas/DepositInfoUI/No_Main/OnClose",
    "DepositCanvas/DepositInfoUI/No_Main/Contact/Button",
    "DepositCanvas/CreditCardUI/No_Main/OnConfirm",
    "DepositCanvas/CreditCardUI/No_Main/_OnClose_",
    "DepositCanvas/CreditCardUI/No_Main/ScrollView/Content/InputField_CVC/Title/HelpBtn",
    "DepositCanvas/WebCheckoutCanvas/Editor/Commit",
    "DepositCanvas/WebCheckoutCanvas/Editor/Close",
    "DepositCanvas/WebCheckoutCanvas/MobilePlatform/Close",
    "ShellCanvas/RateUs/Rating/Star2",
    "ShellCanvas/RateUs/Rating/Star5",
    "ShellCanvas/RateUs/Rating/RateNowBtn",
    "ShellCanvas/RateUs/Rating/CloseBtn",
    "ShellCanvas/NoInternet/Box/QuitBtn",
};

// The words a player reads as "away from here" on a button.
const std::vector<std::string> kWayOut = {"X", "CLOSE", "Close", "LATER", "OK", "PLAY", "Back"};

// Where a profile starts: a new player (the tutorial), one due for the rate prompt, and one past
// the tutorial with coins to shop with.
enum class Profile { Fresh, RatePrompt, Shopper };

class Soak {
  public:
    Soak(const std::filesystem::path& dir, uint64_t seed) {
        GameOptions options;
        options.dataDir = dir;
        options.seed = seed;
        // The checkout takes its desktop path; a browser per sequence would only add time.
        options.webView = false;
        host_ = std::make_unique<GameHost>(std::move(options));
    }

    GameHost& host() { return *host_; }
    engine::Engine& engine() { return host_->engine(); }

    void Prepare(Profile profile) {
        using engine::Settings;
        if (profile == Profile::RatePrompt)
            Settings::SetInt("rateCounter", 2);
        if (profile == Profile::Shopper) {
            Settings::SetInt("tutoDone", 1);
            Settings::SetInt("FirstGame", 1);
            Settings::SetInt("Coins", 5000);
        }
        host_->Relaunch();
        host_->Frames(10);
    }

    // One input of a player who does anything: returns what it did, for the trace.
    std::string RandomInput(std::mt19937& random) {
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const int kind = pick(100);
        if (kind < 35) {
            const Vector2 at{float(pick(engine().input().screenWidth)) + 0.5f,
                             float(pick(engine().input().screenHeight)) + 0.5f};
            host_->TapScreen(at);
            host_->Frames(1 + pick(3));
            return "tap " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y));
        }
        if (kind < 75) {
            const std::string& path = kPresses[size_t(pick(int(kPresses.size())))];
            static_cast<void>(host_->Click(path));
            host_->Frames(1 + pick(3));
            return "press " + path;
        }
        if (kind < 78)
            return TypeIntoCard(random);
        if (kind < 82) {
            using Key = engine::EventSystem::Key;
            static constexpr Key kKeys[] = {Key::Tab, Key::ShiftTab, Key::Enter, Key::Escape};
            static const char* const kNames[] = {"tab", "shift-tab", "enter", "escape"};
            const int key = pick(4);
            engine().GetService<engine::EventSystem>().PressKey(kKeys[key]);
            host_->Frames(1);
            return std::string("key ") + kNames[key];
        }
        if (kind < 89) {
            engine::Platform::Current().SetFocus(false);
            host_->Frames(1 + pick(30));
            engine::Platform::Current().SetFocus(true);
            host_->Frames(1);
            return "focus off, on";
        }
        if (kind < 92) {
            host_->Relaunch();
            host_->Frames(1 + pick(10));
            return "relaunch";
        }
        const double seconds = std::uniform_real_distribution<double>(0.05, 4)(random);
        host_->Seconds(seconds);
        return "wait " + std::to_string(seconds);
    }

    // The fixed way back: press the topmost visible way out, or let time pass (banners,
    // timers, waits for the services), until nothing covers the board.
    bool WayBack(std::string& covering) {
        for (int round = 0; round < 16; ++round) {
            covering = Covering();
            if (covering.empty())
                return true;
            if (engine::Button* out = TopmostWayOut()) {
                engine::Canvas* canvas = engine::Canvas::Of(*out->transform());
                host_->TapScreen(canvas->ScreenRect(*out->transform()).Center());
                host_->Frames(2);
                continue;
            }
            host_->Seconds(2);
            // The services answer on their own threads in real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        covering = Covering();
        return covering.empty();
    }

  private:
    std::string TypeIntoCard(std::mt19937& random) {
        CreditCardUI* card = CreditCardUI::Instance;
        if (!card || !card->gameObject()->activeInHierarchy())
            return "no card form";
        static const char* const kTexts[] = {
            "4242424242424242", "4000 0000 0000 3063", "12/30", "123", "Ann", "a@b.co", "//", "9"};
        const std::shared_ptr<NoticeInputField> fields[] = {card->if_cardnumber, card->if_carddate,
                                                            card->if_cardcvc,    card->if_firstname,
                                                            card->if_lastname,   card->if_email};
        auto& field = fields[std::uniform_int_distribution<int>(0, 5)(random)];
        const char* text = kTexts[std::uniform_int_distribution<int>(0, 7)(random)];
        if (field && field->inputField)
            field->inputField->TypeText(text);
        host_->Frames(1);
        return std::string("type ") + text;
    }

    // What lies over the board where the player taps it, or why play is held; empty when the
    // board takes taps.
    std::string Covering() {
        UiManager* ui = UiManager::Instance;
        if (!ui || !UiManager::IsPlaying())
            return "the game is not in play";
        if (ui->gamePause)
            return "the game is paused";
        engine::Camera* camera = engine::Camera::main();
        auto& events = engine().GetService<engine::EventSystem>();
        for (const auto& stack : ui->gameManager->allStack) {
            const engine::Vector3 p = camera->WorldToScreenPoint(stack->transform()->position());
            const auto hits = events.RaycastAll({p.x, p.y});
            if (!hits.empty())
                return PathOf(hits.front());
        }
        return {};
    }

    engine::Button* TopmostWayOut() {
        auto& events = engine().GetService<engine::EventSystem>();
        for (GameObject* root : engine().Roots())
            for (engine::Button* button : root->GetComponentsInChildren<engine::Button>()) {
                if (!button->IsInteractable() || !button->gameObject()->activeInHierarchy())
                    continue;
                GameObject* label = button->gameObject()->Find("Label");
                auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
                if (!text || std::find(kWayOut.begin(), kWayOut.end(), text->text) == kWayOut.end())
                    continue;
                engine::Canvas* canvas = engine::Canvas::Of(*button->transform());
                const auto hits =
                    events.RaycastAll(canvas->ScreenRect(*button->transform()).Center());
                // Only a way out the player can reach: nothing else on top of it.
                if (!hits.empty() && hits.front()->transform().IsChildOf(button->transform()))
                    return button;
            }
        return nullptr;
    }

    static std::string PathOf(GameObject* object) {
        std::string path = object->name;
        for (engine::Transform* t = object->transform().parent(); t; t = t->parent())
            path = t->gameObject()->name + "/" + path;
        return path;
    }

    std::unique_ptr<GameHost> host_;
};

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::max(1, std::atoi(value)) : fallback;
}

TEST(NoTrapSoak, RandomPlayAlwaysFindsTheWayBackToTheBoard) {
    engine::Log::SetEcho(false);
    // Larger runs: SOAK_SEQUENCES and SOAK_STEPS.
    const int sequences = FromEnvironment("SOAK_SEQUENCES", 18);
    const int steps = FromEnvironment("SOAK_STEPS", 30);
    int traps = 0;
    for (int s = 0; s < sequences; ++s) {
        TempDir dir("soak");
        Soak soak(dir.path(), uint64_t(1000 + s));
        soak.Prepare(static_cast<Profile>(s % 3));
        std::mt19937 random(unsigned(s) * 7919u + 1u);
        std::ostringstream trace;
        for (int i = 0; i < steps; ++i)
            trace << soak.RandomInput(random) << "\n";
        std::string covering;
        if (!soak.WayBack(covering)) {
            ++traps;
            ADD_FAILURE() << "sequence " << s << " left the player under '" << covering
                          << "' after:\n"
                          << trace.str();
        }
    }
    std::cout << "[ soak ] " << sequences << " sequences x " << steps << " steps, " << traps
              << " traps\n";
}

}  // namespace
