/*
 * Builds the game's shell around an existing board: sound sources, service objects, reward ads,
 * tutorial, settings, the no-internet dialog and the rating prompt. BuildShell runs one builder
 * per part, and most of the panels share one canvas while the in-play controls share one play
 * parent. Most builders create their root object inactive, fill the component's fields and
 * references, and only then activate it. Clicks and events reach the components through listeners
 * that hold checked references. The board and UiManager are looked up during the build, so they
 * have to exist beforehand for pointers, blockers and the rating listener to be set up fully.
 * Register comes last because it finds the finished objects by name.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "App/Deployment.h"
#include "App/Scene/SceneKit.h"
#include "App/Scene/SceneParts.h"
#include "App/Scene/TutorialCover.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/BoxCollider.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Settings/Settings.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ModalPanel.h"
#include "Game/AdStack/AdsCoins.h"
#include "Game/AdStack/AdsMain.h"
#include "Game/Board/GameManager.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Shell/Ads/GoogleAdsManager.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Feedback/VibrationController.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/SettingScreen.h"
#include "Shell/Screens/UiManager.h"
#include "Shell/Tutorial/TutorialMain.h"
#include "Util/CheckConnection.h"
#include "Util/GameSessionCounter.h"
#include "Util/ImageSpiner.h"
#include "Util/RateUs.h"
#include "Util/StoredKeys.h"

namespace scene {
namespace {

using engine::Button;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::Vector2;
using engine::Vector3;

// The texts of the tutorial, in step order.
constexpr const char* kSelectText = "Tap this stack to pick up the coins on its top";
constexpr const char* kMoveText = "Now tap this stack to drop them on its matching coins";
constexpr const char* kMergeText = "Ten equal coins! Press MERGE to turn them into a higher number";
constexpr const char* kDealText = "Press DEAL to get new coins on the board";
// These last two belong to the no-coin hints, which are kept in a list apart from the four taught
// steps.
constexpr const char* kNoCoinDealText = "Out of coins? Watch a short video for free coins";
constexpr const char* kNoCoinShuffleText = "Stuck? Shuffle the board for a fresh start";

// Shared by the full-screen panels and the button-step overlays; the steps that point at stacks
// use a lighter dim of their own.
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kPointer{1, 0.85f, 0.1f, 1};
// The double-reward banner uses this height and the pill size too, so it lands exactly on its
// pill. Move them together.
constexpr float kPillRowY = 615;
// Pill centres are 270 apart, so a width of 230 leaves gaps of 40. The outer pills reach 405 + 115
// = 520, inside the canvas half-width of 540.
constexpr Vector2 kPillSize{230, 84};

ButtonLook ShellLook(Color colour) {
    return {colour, "button", 40};
}

// The order decides which canvas lies on top: the tutorial uses 1 and the shell 5, so shell panels
// cover the hints.
GameObject* Canvas(Engine& engine, const std::string& name, int order) {
    GameObject* o = engine.CreateObject(name);
    auto* canvas = o->AddComponent<engine::Canvas>();
    canvas->sortingOrder = order;
    return o;
}

// Canvas units of the point where the camera sees a world position (the canvas is 1080 wide
// on a 540 pixel screen, centred).
Vector2 CanvasPointOf(Engine& engine, Vector3 world) {
    engine::Camera* camera = engine::Camera::main();
    // Without a main camera the result is the canvas centre, so a pointer is still built but does
    // not follow its stack.
    if (!camera)
        return {};
    const Vector3 screen = camera->WorldToScreenPoint(world);
    // One factor taken from the width serves both axes, which keeps distances square. On a 540
    // pixel wide screen it is 2, so a screen x of 405 becomes (405 - 270) * 2 = 270. The screen
    // width must be known and non-zero by now.
    const float scale = 1080.0f / static_cast<float>(engine.input().screenWidth);
    return {(screen.x - engine.input().screenWidth / 2.0f) * scale,
            (screen.y - engine.input().screenHeight / 2.0f) * scale};
}

// An arrow just above the point it shows; stacks get it closer, so it stays off the ad offers.
GameObject* Pointer(Engine& engine, GameObject* parent, const std::string& name, Vector2 at,
                    float above = 145) {
    // The arrow is 120 high and placed by its centre, so with the default offset of 145 its lower
    // edge ends 85 units above the point. The offset is in the parent's units, so the point must
    // be given in the parent's space too.
    GameObject* arrow = MakeUi(engine, parent, name, {at.x, at.y + above}, {90, 120});
    AddImage(arrow, kPointer, "arrow_down", false);
    // Starts hidden; the callers hand it to a tutorial step through setOnObjects.
    arrow->SetActive(false);
    return arrow;
}

// Returns null when there is no such object or it lacks the component. The tutorial builders
// accept that null and fall back to fixed positions.
GameManager* FindBoard(Engine& engine) {
    GameObject* o = engine.Find("GameManager");
    return o ? o->GetComponent<GameManager>() : nullptr;
}

Vector3 StackPoint(GameManager* board, int index) {
    // A missing board, an index past the end and an empty slot all give the world origin. A
    // negative index is not checked; the callers pass 0 and 2.
    if (!board || index >= static_cast<int>(board->allStack.size()) || !board->allStack[index])
        return {};
    return board->allStack[index]->transform()->position() + Vector3{0, 0.6f, 0};
}

// The play screen of the screens part when it is there; the shell's own canvas otherwise.
GameObject* PlayParent(Engine& engine, GameObject* shellCanvas) {
    // The fallback has the full canvas size and sits at its centre, so the positions used for
    // pills and buttons mean the same under either parent if the existing one is laid out alike.
    if (GameObject* play = engine.Find("Canvas/Play"))
        return play;
    return MakeUi(engine, shellCanvas, "Play", {}, {1080, 1920});
}

void BuildAudio(Engine& engine) {
    GameObject* root = engine.CreateObject("Audio");
    // Stays inactive until every source is assigned, so AudioManager first becomes active with its
    // fields filled.
    root->SetActive(false);
    auto* audio = root->AddComponent<AudioManager>();
    // Each source gets its own child object, so the clips have separate settings and can sound at
    // the same time.
    auto source = [&](const std::string& name, const std::string& clip, bool loop) {
        GameObject* o = engine.CreateObject(name, &root->transform());
        auto* s = o->AddComponent<engine::AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return s;
    };
    // Clip names are those the window's mixer synthesises.
    audio->audioSourceSfx = source("Music", "music", true);
    // Despite its name, audioSourceSfx carries the looping music here. It is the only source whose
    // volume is set; the others keep their default.
    audio->audioSourceSfx->volume = 0.2f;
    audio->btnClick = source("BtnClick", "click", false);
    audio->lvlFail = source("LvlFail", "error", false);
    audio->lvlComplete = source("LvlComplete", "level", false);
    audio->upgradeBtSource = source("Upgrade", "unlock", false);
    // The name is built from the list size before the push, giving Coin0 for "coin", Coin1 for
    // "reward" and Coin2 for "whoosh". The order fixes the index of each clip in coinSource.
    for (const char* clip : {"coin", "reward", "whoosh"})
        audio->coinSource.push_back(
            source("Coin" + std::to_string(audio->coinSource.size()), clip, false));
    root->AddComponent<VibrationController>();
    root->SetActive(true);
}

void BuildServices(Engine& engine) {
    GameObject* config = engine.CreateObject("FunctionDefine");
    // The deployment values are written while the object is inactive, and it is activated before
    // the other services are created, so none of them comes up ahead of the configuration.
    config->SetActive(false);
    ApplyDeployment(ActiveDeployment(), *config->AddComponent<FunctionDefine>());
    config->SetActive(true);
    engine.CreateObject("ApiHttpManager")->AddComponent<ApiHttpManager>();
    engine.CreateObject("PayCenterHttpManager")->AddComponent<PayCenterHttpManager>();
    engine.CreateObject("GameSessionCounter")->AddComponent<GameSessionCounter>();
    engine.CreateObject("GoogleAdsManager")->AddComponent<GoogleAdsManager>();
}

// The switch marks sit inside the right end of each button and say their state in words,
// so ON and OFF read apart without relying on green and grey alone.
void AddSwitchMarks(Engine& engine, SettingScreen& settings, Button* sound, Button* haptic) {
    // Both marks of a switch are built at the same spot on the button, so only one of the pair
    // should be active at a time. The images do not take taps, which leaves the whole button
    // pressable.
    auto mark = [&](Button* owner, const std::string& name, Color colour, const char* word) {
        GameObject* o = MakeUi(engine, owner->gameObject(), name, {220, 0}, {120, 76});
        AddRoundedImage(o, colour, name, false);
        AddText(engine, o, "State", {}, {110, 70}, word, 34, true);
        return o;
    };
    const Color on{0.25f, 0.78f, 0.32f, 1};
    const Color off{0.42f, 0.44f, 0.5f, 1};
    engine::Ref<GameObject> soundOnMark = mark(sound, "SoundOn", on, "ON");
    engine::Ref<GameObject> soundOffMark = mark(sound, "SoundOff", off, "OFF");
    engine::Ref<GameObject> hapticOnMark = mark(haptic, "HapticOn", on, "ON");
    engine::Ref<GameObject> hapticOffMark = mark(haptic, "HapticOff", off, "OFF");
    // Turns one mark on and the other off in the same call, so a switch never ends up showing both
    // or neither after an event. Each reference is checked in case its mark has been destroyed.
    auto toggle = [](engine::Ref<GameObject> on, engine::Ref<GameObject> off, bool state) {
        if (on)
            on->SetActive(state);
        if (off)
            off->SetActive(!state);
    };
    // The marks follow the events of SettingScreen, not the clicks, so they change only when it
    // reports a state. The references are captured by value because these locals are gone by the
    // time an event fires.
    settings.soundOn.AddListener([=] { toggle(soundOnMark, soundOffMark, true); });
    settings.soundOff.AddListener([=] { toggle(soundOnMark, soundOffMark, false); });
    settings.hapticOn.AddListener([=] { toggle(hapticOnMark, hapticOffMark, true); });
    settings.hapticOff.AddListener([=] { toggle(hapticOnMark, hapticOffMark, false); });
}

SettingScreen* BuildSettings(Engine& engine, GameObject* canvas, GameObject* play) {
    GameObject* screen = MakeUi(engine, canvas, "Settings", {}, {1080, 1920});
    // Hidden before SettingScreen and ModalPanel are added, so neither becomes active until the
    // player opens the screen.
    screen->SetActive(false);
    AddImage(screen, kDim);
    auto* settings = screen->AddComponent<SettingScreen>();
    auto* modal = screen->AddComponent<engine::ModalPanel>();
    GameObject* panel = MakeUi(engine, screen, "Panel", {}, {800, 900});
    AddImage(panel, {0.16f, 0.18f, 0.26f, 1}, "panel");
    AddText(engine, panel, "Title", {0, 330}, {900, 120}, "SETTINGS", 72)->color = {1, 0.82f, 0.25f,
                                                                                    1};
    Button* sound = MakeButton(engine, panel, "SoundBtn", {0, 120}, {600, 150},
                               ShellLook({0.2f, 0.6f, 0.9f, 1}), "SOUND");
    Button* haptic = MakeButton(engine, panel, "VibrateBtn", {0, -70}, {600, 150},
                                ShellLook({0.2f, 0.6f, 0.9f, 1}), "VIBRATION");
    Button* close = MakeButton(engine, panel, "PlayBtn", {0, -300}, {420, 150},
                               ShellLook({0.3f, 0.75f, 0.35f, 1}), "PLAY");
    AddSwitchMarks(engine, *settings, sound, haptic);
    // Registers PLAY with the modal panel as its closing button; what the press does is set by the
    // listener below.
    modal->closeButtons.push_back(close);
    // The listeners outlive this function, so they hold checked references instead of raw pointers
    // and do nothing once the target is destroyed.
    engine::Ref<SettingScreen> ref = settings;
    engine::Ref<GameObject> screenRef = screen;
    CallOnClick(*sound, *settings, &SettingScreen::OnMusicButtonPressed);
    CallOnClick(*haptic, *settings, &SettingScreen::OnVibrateButtonPressed);
    // SettingScreen handles the press first, while its object is still active; the screen is
    // hidden afterwards.
    close->onClick.AddListener([ref, screenRef] {
        if (ref)
            ref->PlayBtnClick();
        if (screenRef)
            screenRef->SetActive(false);
    });
    // Top right, level with the coin counter on the left.
    Button* open = MakeButton(engine, play, "SettingsBtn", {465, 895}, {110, 110},
                              ShellLook({0.25f, 0.28f, 0.4f, 1}), "II");
    // The opening button hangs on the play screen because the settings screen is inactive while
    // closed and could not show it. The click sound is optional, so the screen opens without an
    // AudioManager as well.
    open->onClick.AddListener([screenRef] {
        if (AudioManager::Instance)
            AudioManager::Instance->OnButtonClick();
        if (screenRef)
            screenRef->SetActive(true);
    });
    return settings;
}

// Bundles what one step shows. The overlay may be null, as it is for the no-coin hints, which
// leave the board undimmed.
TutoThings Step(const std::string& name, const std::string& text, GameObject* overlay,
                std::vector<GameObject*> pointers) {
    TutoThings step;
    step.name = name;
    step.textToShow = text;
    step.blackCanvas = overlay;
    for (GameObject* p : pointers)
        step.setOnObjects.push_back(p);
    return step;
}

// A step's darkening. It only dims the board, so taps on stacks always reach them (a held run
// can still be dropped while a button step waits); among the board buttons it blocks the
// button that is not being taught, which the step draws behind it.
GameObject* Overlay(Engine& engine, GameObject* parent, const std::string& name,
                    const GameManager* buttonsToBlock) {
    // Far larger than the 1080 by 1920 layout, so the dimming still reaches the edges on screens
    // of another shape.
    GameObject* o = MakeUi(engine, parent, name, {}, {4000, 4000});
    // With a board given, the strong dim is used and a blocker is added below; without one, only a
    // light dim that keeps the stacks readable. The dimming image itself takes no taps in either
    // case.
    AddImage(o, buttonsToBlock ? kDim : Color{0, 0, 0, 0.25f}, {}, false);
    if (buttonsToBlock) {
        // Inverted start values let the first button found set all four edges. If no button
        // exists, left stays greater than right and no blocker is made.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const auto* button :
             {&buttonsToBlock->dealBtn, &buttonsToBlock->mergeBtn, &buttonsToBlock->shuffleBtn}) {
            if (!*button)
                continue;
            // These are positions local to the buttons' parent. The overlay sits at the centre of
            // that same parent, so the numbers can be reused for its child; under another parent
            // the blocker could miss the buttons.
            const Vector3 p = (*button)->transform()->localPosition();
            const Vector2 half = (*button)->transform()->size() * 0.5f;
            left = std::min(left, p.x - half.x);
            right = std::max(right, p.x + half.x);
            bottom = std::min(bottom, p.y - half.y);
            top = std::max(top, p.y + half.y);
        }
        // For example, buttons 200 wide at x -300 and 0 give left -400 and right 100, so the
        // blocker is centred at -150 and is 500 + 40 = 540 wide, a margin of 20 on each side.
        if (left < right) {
            GameObject* blocker =
                MakeUi(engine, o, "Blocker", {(left + right) / 2, (bottom + top) / 2},
                       {right - left + 40, top - bottom + 40});
            // Fully transparent but set to take taps: it stops presses on the buttons behind it
            // without darkening them a second time. The taught button has to be drawn above it to
            // stay pressable.
            AddImage(blocker, Color{0, 0, 0, 0}, {}, true);
        }
    }
    o->SetActive(false);
    return o;
}

// The tutorial sits in the shell, below the board it points at, so the scene hands it the board.
std::optional<TutorialMain::BoardView> TutorialBoardView(GameManager* board) {
    // An empty result tells the tutorial there is no board, instead of a view full of null
    // buttons.
    if (!board)
        return std::nullopt;
    const engine::Ref<GameManager> ref = board;
    TutorialMain::BoardView view;
    // The buttons and the deal price are read once per view, while the callbacks below reach the
    // live board each time they are called.
    view.dealBtn = board->dealBtn.get();
    view.mergeBtn = board->mergeBtn.get();
    view.baseDealPrice = board->baseDealPrice;
    view.setUnlockedCoin = [ref](int coin) {
        if (ref)
            ref->unlockedCoin = coin;
    };
    // The two queries answer differently once the board is gone: every step counts as reachable,
    // but none counts as a taught board step.
    view.stepReachable = [ref](const std::string& step) {
        return !ref || ref->TutorialStepReachable(step);
    };
    view.isTaughtBoardStep = [ref](const std::string& step) {
        return ref && ref->IsTaughtBoardStep(step);
    };
    view.relayTutoDeal = [ref] {
        if (ref)
            ref->RelayTutoDeal();
    };
    return view;
}

// The tutorial's hints over the board and its buttons but under the shop and every panel, on a
// canvas of their own that the cover switches off while the shop or a payment panel is open.
GameObject* TutorialCanvas(Engine& engine) {
    GameObject* canvas = Canvas(engine, "TutorialCanvas", 1);
    // The cover lives on an object of its own, so switching the tutorial canvas off does not
    // switch off the component that has to bring it back.
    auto* cover = engine.CreateObject("TutorialCover")->AddComponent<TutorialCover>();
    cover->tutorial = canvas->GetComponent<engine::Canvas>();
    // Screens and panel parents are named by path, so renaming those objects elsewhere means
    // changing these strings too.
    cover->screenPaths = {"Canvas/Shop"};
    cover->panelParentPaths = {"DepositCanvas"};
    return canvas;
}

// In the gap between the front row of stacks and the button row, so it covers neither.
void MakeTutoPanel(Engine& engine, GameObject* canvas, TutorialMain& tutorial) {
    GameObject* panel = MakeUi(engine, canvas, "TutoPanel", {0, -572}, {1000, 96});
    // A light rim round the dark box: the button steps dim the screen to nearly the box's own
    // colour, and without it the box melts into the dimming.
    AddRoundedImage(panel, {0.62f, 0.68f, 0.86f, 1}, "panel", false);
    // The fill is 12 units smaller each way than the panel, which leaves a rim of 6 on every side.
    AddRoundedImage(MakeUi(engine, panel, "Fill", {}, {988, 84}), {0.06f, 0.07f, 0.12f, 1}, "panel",
                    false);
    tutorial.tutoPanel = panel;
    // Empty for now; the wording comes from each step's textToShow. The box is 960 wide to hold
    // the longest of them at this size.
    tutorial.tutoTxt = AddText(engine, panel, "TutoTxt", {}, {960, 86}, "", 38);
    panel->SetActive(false);
}

// Where a board button stands in its row, or the fallback without a board.
Vector2 ButtonPoint(engine::Ref<Button> button, Vector2 fallback) {
    if (!button)
        return fallback;
    // The position is local to the button's own parent, and so is meaningful only to objects
    // placed in that space.
    const Vector3 p = button->transform()->localPosition();
    return Vector2{p.x, p.y};
}

// The four taught steps, each with its overlay and pointer.
void MakeTutorialSteps(Engine& engine, GameObject* canvas, GameObject* play, GameManager* board,
                       TutorialMain& tutorial) {
    // The board-button steps need their overlay among the buttons' siblings to reorder them.
    GameObject* buttonRow = play;
    // Without a board or a deal button the play parent stands in, and the pointers then use their
    // fallback positions.
    if (board && board->dealBtn && board->dealBtn->transform()->parent())
        buttonRow = board->dealBtn->transform()->parent()->gameObject();
    // Passing no board gives the stack steps the light dim and no blocker.
    GameObject* selectOverlay = Overlay(engine, canvas, "SelectOverlay", nullptr);
    GameObject* moveOverlay = Overlay(engine, canvas, "MoveOverlay", nullptr);
    GameObject* mergeOverlay = Overlay(engine, buttonRow, "MergeOverlay", board);
    GameObject* dealOverlay = Overlay(engine, buttonRow, "DealOverlay", board);
    // Stack 0 is the one to pick up from and stack 2 the one to drop on, so the opening deal must
    // suit those two. The points are worked out once, here, so the camera and stacks must already
    // be in place and the arrows do not follow later movement.
    GameObject* selectPointer =
        Pointer(engine, canvas, "SelectPointer", CanvasPointOf(engine, StackPoint(board, 0)), 150);
    GameObject* movePointer =
        Pointer(engine, canvas, "MovePointer", CanvasPointOf(engine, StackPoint(board, 2)), 150);
    GameObject* mergePointer =
        Pointer(engine, buttonRow, "MergePointer",
                ButtonPoint(board ? board->mergeBtn : nullptr, {-300, -780}));
    GameObject* dealPointer = Pointer(engine, buttonRow, "DealPointer",
                                      ButtonPoint(board ? board->dealBtn : nullptr, {0, -780}));
    // Each step pairs the text, overlay and arrow of one action, in the order in which they are
    // taught.
    tutorial.allTutorials = {Step("SELECT", kSelectText, selectOverlay, {selectPointer}),
                             Step("MOVE", kMoveText, moveOverlay, {movePointer}),
                             Step("MERGE", kMergeText, mergeOverlay, {mergePointer}),
                             Step("DEAL", kDealText, dealOverlay, {dealPointer})};
}

// The hints for a board with no coin to move: deal or shuffle.
void MakeNoCoinHints(Engine& engine, GameObject* play, GameManager* board, TutorialMain& tutorial) {
    GameObject* hintDeal = Pointer(engine, play, "NoCoinDealPointer",
                                   ButtonPoint(board ? board->dealBtn : nullptr, {0, -780}));
    GameObject* hintShuffle =
        Pointer(engine, play, "NoCoinShufflePointer",
                ButtonPoint(board ? board->shuffleBtn : nullptr, {-370, -780}));
    // No overlay here, so the whole board stays lit and every button can still be pressed while a
    // hint shows.
    tutorial.noCoinTuto = {Step("NOCOIN_DEAL", kNoCoinDealText, nullptr, {hintDeal}),
                           Step("NOCOIN_SHUFFLE", kNoCoinShuffleText, nullptr, {hintShuffle})};
}

void BuildTutorial(Engine& engine, GameObject* canvas, GameObject* play) {
    GameObject* root = engine.CreateObject("Tutorial");
    root->SetActive(false);
    auto* tutorial = root->AddComponent<TutorialMain>();
    // The board is looked up on each call, so the tutorial gets the one UiManager holds at that
    // moment. The overlays and pointers below are instead fitted to the board found during the
    // build.
    tutorial->boardView = [] { return TutorialBoardView(SceneRef(&UiManager::gameManager)); };
    GameManager* board = FindBoard(engine);
    MakeTutoPanel(engine, canvas, *tutorial);
    MakeTutorialSteps(engine, canvas, play, board, *tutorial);
    MakeNoCoinHints(engine, play, board, *tutorial);
    root->SetActive(true);
}

// The four reward pills of the play screen; each starts an ad with its reward number.
void BuildRewardButtons(Engine& engine, GameObject* play, AdsMain* ads) {
    // The click handlers check this reference, but the builder itself writes to ads directly, so
    // ads must not be null.
    engine::Ref<AdsMain> ref = ads;
    auto rewardButton = [&](const std::string& name, const std::string& caption, Vector2 at,
                            int reward) {
        Button* b = MakeButton(engine, play, name, at, kPillSize,
                               ShellLook({0.55f, 0.3f, 0.85f, 1}), caption);
        // The reward number is captured by value, so each pill keeps its own after the helper has
        // returned.
        b->onClick.AddListener([ref, reward] {
            if (ref)
                ref->StartAd(reward);
        });
        return b;
    };
    // One row of small pills between the goals and the board, each in its own quarter.
    ads->doubleRewardBtn =
        rewardButton("DoubleRewardBtn", "x2 200", {-405, kPillRowY}, AdsMain::Reward::DoubleReward);
    // The pill is 84 high, so its lower edge is at -42. A tag 36 high centred at -60 spans -78 to
    // -42 and hangs directly beneath it. As a child of the pill it moves and hides with it.
    GameObject* offer =
        MakeUi(engine, ads->doubleRewardBtn->gameObject(), "Sec60", {0, -60}, {170, 36});
    AddRoundedImage(offer, {0.95f, 0.35f, 0.45f, 1}, "tag", false);
    AddText(engine, offer, "Caption", {}, {160, 36}, "60 SEC", 26);
    ads->sec60DoubleBtn = offer;
    // AdsMain keeps only the double-reward pill; these three need nothing beyond their click
    // handler, so the returned buttons are dropped.
    rewardButton("CoinGiftBtn", "+100", {-135, kPillRowY}, AdsMain::Reward::CoinGift);
    rewardButton("ShuffleAdBtn", "SHUFFLE 100", {135, kPillRowY}, AdsMain::Reward::PaidShuffle);
    rewardButton("DealGiftBtn", "+100 DEAL", {405, kPillRowY}, AdsMain::Reward::DealGift);
}

// Covers the double-reward pill while the reward runs.
void BuildDoubleRewardBanner(Engine& engine, GameObject* play, AdsMain* ads) {
    // Built after the pills under the same parent, with the same place and size as the
    // double-reward pill, so that it lies over it.
    GameObject* banner = MakeUi(engine, play, "DoubleRewardBanner", {-405, kPillRowY}, kPillSize);
    AddRoundedImage(banner, {0.2f, 0.15f, 0.35f, 1}, "panel", false);
    ads->rewSecText = AddText(engine, banner, "RewSecText", {0, 12}, {200, 50}, "00:60", 36);
    GameObject* bar = MakeUi(engine, banner, "FillBar", {0, -26}, {200, 16});
    Image* fill = AddImage(bar, {1, 0.8f, 0.2f, 1}, "bar", false);
    // The filled type lets the bar be drawn in part along its width, so progress can be shown
    // without resizing it.
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    ads->fillBar = fill;
    banner->SetActive(false);
    ads->doubleRewScr = banner;
}

void BuildBreakScreen(Engine& engine, GameObject* canvas, AdsMain* ads) {
    GameObject* breakScreen = MakeUi(engine, canvas, "BreakScreen", {}, {1080, 1920});
    AddImage(breakScreen, {0, 0, 0, 0.8f});
    // No button is registered with this panel, so the screen has no press of its own to close it;
    // AdsMain receives it through adBreakScreenUi.
    breakScreen->AddComponent<engine::ModalPanel>();
    GameObject* card = MakeUi(engine, breakScreen, "Card", {}, {960, 260});
    AddRoundedImage(card, {0.16f, 0.18f, 0.26f, 1}, "panel", false);
    // The caption is a child of the screen, not of the card, and is added after it so that it is
    // drawn on top.
    Text* breakCaption = AddText(engine, breakScreen, "Caption", {}, {900, 120},
                                 "Break time! Here are some coins", 54, true);
    breakCaption->color = {1, 0.82f, 0.25f, 1};
    breakScreen->SetActive(false);
    ads->adBreakScreenUi = breakScreen;
}

// The template of the ad coins dealt onto the rented stack.
GameObject* BuildAdsCoinToken(Engine& engine) {
    GameObject* token = engine.CreateTemplate("AdsCoinToken");
    auto* coins = token->AddComponent<AdsCoins>();
    auto* collider = token->AddComponent<engine::BoxCollider>();
    collider->size = {1, 0.6f, 1};
    // Three places stacked at heights 0, 0.1 and 0.2. Their order in coinPlaces runs from the
    // bottom up.
    for (int i = 0; i < 3; ++i) {
        GameObject* place = engine.CreateObject("Place" + std::to_string(i), &token->transform());
        place->transform().SetLocalPosition({0, 0.1f * static_cast<float>(i), 0});
        coins->coinPlaces.push_back(place);
    }
    GameObject* round = engine.CreateObject("Round", &token->transform());
    // Raised to 0.5, above the highest coin place at 0.2, so the coins do not hide the ring.
    round->transform().SetLocalPosition({0, 0.5f, 0});
    Image* ring = AddImage(round, {1, 1, 1, 0.9f}, "ring", false);
    ring->type = engine::ImageType::Filled;
    coins->roundUi = ring;
    return token;
}

AdsMain* BuildAds(Engine& engine, GameObject* canvas, GameObject* play) {
    GameObject* root = engine.CreateObject("AdsMain");
    // Activated only after the pills, banner, break screen and coin template are assigned, since
    // the builders in between fill fields of this component.
    root->SetActive(false);
    auto* ads = root->AddComponent<AdsMain>();
    ads->adsStacks = {5, 6, 7, 8, 9, 10, 11};
    BuildRewardButtons(engine, play, ads);
    BuildDoubleRewardBanner(engine, play, ads);
    BuildBreakScreen(engine, canvas, ads);
    ads->adsCoinPre = BuildAdsCoinToken(engine);
    root->SetActive(true);
    return ads;
}

// Handed to CheckConnection as a function, so the address is read when it is asked for and follows
// the current configuration. Without a FunctionDefine it is empty.
std::string ServiceAddress() {
    return FunctionDefine::Instance ? FunctionDefine::Instance->payCenterUrl : std::string();
}

void BuildConnection(Engine& engine, GameObject* canvas) {
    GameObject* dialog = MakeUi(engine, canvas, "NoInternet", {}, {1080, 1920});
    AddImage(dialog, kDim);
    auto* modal = dialog->AddComponent<engine::ModalPanel>();
    GameObject* box = MakeUi(engine, dialog, "Box", {}, {820, 520});
    AddImage(box, {0.16f, 0.18f, 0.26f, 1}, "panel");
    AddText(engine, box, "Title", {0, 160}, {900, 120}, "No internet connection", 52);
    // This and the advice text below occupy the same spot in the box. Checking starts visible and
    // the advice hidden, so the dialog opens in its checking state.
    GameObject* checking = MakeUi(engine, box, "Checking", {0, -20}, {700, 120});
    AddText(engine, checking, "Caption", {}, {700, 120}, "Checking connection...", 40);
    // Between the caption and the OK button, clear of both.
    GameObject* spinner = MakeUi(engine, checking, "Spinner", {0, -82}, {56, 56});
    AddImage(spinner, {1, 0.82f, 0.25f, 1}, "spinner", false);
    spinner->AddComponent<ImageSpiner>();
    GameObject* bg = MakeUi(engine, box, "Bg", {0, -20}, {700, 200});
    AddText(engine, bg, "Caption", {}, {700, 200}, "Please turn on mobile data or Wi-Fi", 40);
    bg->SetActive(false);
    dialog->SetActive(false);
    GameObject* root = engine.CreateObject("CheckConnection");
    root->SetActive(false);
    auto* check = root->AddComponent<CheckConnection>();
    check->NoInternetDialog = dialog;
    check->CheckingConnection = checking;
    check->NoInternetBg = bg;
    check->probeUrl = ActiveDeployment().connectionProbeUrl;
    check->serviceAddress = ServiceAddress;
    // The button's upper edge is at -190 + 55 = -135 and the spinner's lower edge at -20 - 82 - 28
    // = -130, so only 5 units separate them. Check both when moving either.
    Button* ok = MakeButton(engine, box, "QuitBtn", {0, -190}, {300, 110},
                            ShellLook({0.3f, 0.75f, 0.35f, 1}), "OK");
    CallOnClick(*ok, *check, &CheckConnection::QuitGame);
    modal->mainButtons.push_back(ok);
    root->SetActive(true);
}

// The two face colours of a rating star; every star is built unlit.
constexpr Color kStarOn{1, 0.8f, 0.2f, 1};
constexpr Color kStarOff{0.36f, 0.38f, 0.46f, 1};

// Five stars; a chosen one lights itself and those before it, so the player sees the rating
// that RATE will send.
void BuildStars(Engine& engine, GameObject* rating, RateUs& rate) {
    std::vector<engine::Ref<Image>> faces;
    engine::Ref<RateUs> ref = &rate;
    for (int star = 1; star <= 5; ++star) {
        // Stars stand 150 apart around the centre: star 1 at -300, star 3 at 0 and star 5 at 300.
        // At 120 wide they leave gaps of 30.
        Button* b =
            MakeButton(engine, rating, "Star" + std::to_string(star),
                       {-300.0f + 150.0f * static_cast<float>(star - 1), 40}, {120, 120},
                       ButtonLook{kStarOff, "button", 80, {0.55f, 0.32f, 0.02f, 1}}, "\u2605");
        faces.push_back(b->GetComponent<Image>());
        // The click only reports the choice: 4 and 5 go to Morethen3, 1 to 3 to lessthen3. The
        // colours are changed by onStarChosen, not here.
        b->onClick.AddListener([ref, star] {
            if (!ref)
                return;
            if (star > 3)
                ref->Morethen3(star);
            else
                ref->lessthen3(star);
        });
    }
    // Repaints all five, so a lower choice also puts out stars lit before. With 3 chosen, indices
    // 0 to 2 light up and 3 and 4 go dark; 0 clears the row. The callback keeps its own copy of
    // the list, since the local one ends with this function.
    rate.onStarChosen = [faces](int chosen) {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i])
                faces[i]->color = static_cast<int>(i) < chosen ? kStarOn : kStarOff;
    };
}

// The thanks replace the stars after RATE; a tap anywhere on the prompt or on OK closes them
// (and the dim behind), and so does their own timer.
GameObject* BuildThanks(Engine& engine, GameObject* prompt, RateUs& rate) {
    GameObject* thanks = MakeUi(engine, prompt, "Thanks", {}, {1080, 1920});
    // Invisible, but it gives the full-screen button an area to receive taps.
    AddImage(thanks, {0, 0, 0, 0});
    CallOnClick(*thanks->AddComponent<Button>(), rate, &RateUs::CloseThankYou);
    GameObject* box = MakeUi(engine, thanks, "Box", {}, {820, 400});
    // The box takes no taps, so a press on it falls through to the full-screen button and closes
    // the thanks as well.
    AddImage(box, {0.16f, 0.18f, 0.26f, 1}, "panel", false);
    AddText(engine, box, "Title", {0, 60}, {900, 120}, "Thank you!", 56);
    Button* ok = MakeButton(engine, box, "OkBtn", {0, -110}, {260, 110},
                            ShellLook({0.3f, 0.75f, 0.35f, 1}), "OK");
    CallOnClick(*ok, rate, &RateUs::CloseThankYou);
    // The prompt must already carry its ModalPanel when this runs, because the result is used
    // unchecked.
    auto* modal = prompt->GetComponent<engine::ModalPanel>();
    modal->closeButtons.push_back(ok);
    modal->mainButtons.push_back(ok);
    thanks->SetActive(false);
    return thanks;
}

void BuildRateUs(Engine& engine, GameObject* canvas) {
    GameObject* prompt = MakeUi(engine, canvas, "RateUs", {}, {1080, 1920});
    AddImage(prompt, kDim);
    auto* modal = prompt->AddComponent<engine::ModalPanel>();
    GameObject* rating = MakeUi(engine, prompt, "Rating", {}, {820, 620});
    AddImage(rating, {0.16f, 0.18f, 0.26f, 1}, "panel");
    AddText(engine, rating, "Title", {0, 220}, {900, 120}, "Enjoying the game? Rate us!", 48);
    // The prompt stays hidden until the play listener below shows it. The RateUs component lives
    // on a separate root, so it is active even while the prompt is not.
    prompt->SetActive(false);
    GameObject* root = engine.CreateObject("RateUs");
    root->SetActive(false);
    auto* rate = root->AddComponent<RateUs>();
    rate->androidUrl = ActiveDeployment().storeUrl;
    rate->iosUrl = ActiveDeployment().iosStoreUrl;
    rate->rateUsScrean = prompt;
    rate->ratingScreen = rating;
    // The rating box was added to the prompt earlier, so the thanks come later among the siblings
    // and lie over it.
    rate->thankyouScreen = BuildThanks(engine, prompt, *rate);
    BuildStars(engine, rating, *rate);
    Button* rateNow = MakeButton(engine, rating, "RateNowBtn", {-150, -200}, {260, 110},
                                 ShellLook({0.3f, 0.75f, 0.35f, 1}), "RATE");
    CallOnClick(*rateNow, *rate, &RateUs::RateNowButton);
    Button* later = MakeButton(engine, rating, "CloseBtn", {150, -200}, {260, 110},
                               ShellLook({0.5f, 0.5f, 0.5f, 1}), "LATER");
    CallOnClick(*later, *rate, &RateUs::CloseButton);
    // The thanks' OK was put first by BuildThanks; only the one on screen is pressed.
    modal->mainButtons.push_back(rateNow);
    // LATER joins the thanks' OK in the closing list, so each of the two views has one closing
    // button of its own.
    modal->closeButtons.push_back(later);
    root->SetActive(true);
    // The prompt comes up when play starts once twenty minutes of play have been counted,
    // until the player rates highly.
    if (UiManager::Instance) {
        // Without a UiManager at build time no listener is added, and nothing here would ever show
        // the prompt.
        engine::Ref<GameObject> promptRef = prompt;
        UiManager::Instance->play.AddListener([promptRef] {
            // Read afresh at each start of play, with 0 when nothing is stored. A count of 1 keeps
            // the prompt hidden, 2 to 99 shows it, and 100 or more silences it.
            const int count = engine::Settings::GetInt(std::string(StoredKeys::RateCounter), 0);
            if (promptRef && count >= 2 && count < 100)
                promptRef->SetActive(true);
        });
    }
}

// Fills only the references that are still empty, so anything already assigned to UiManager wins.
// A part that cannot be found leaves its field as it was.
void Register(Engine& engine) {
    UiManager* ui = UiManager::Instance;
    if (!ui)
        return;
    if (!ui->tutorialMain)
        if (GameObject* o = engine.Find("Tutorial"))
            ui->tutorialMain = o->GetComponent<TutorialMain>();
    if (!ui->adsMain)
        if (GameObject* o = engine.Find("AdsMain"))
            ui->adsMain = o->GetComponent<AdsMain>();
    if (!ui->googleAdsManager)
        if (GameObject* o = engine.Find("GoogleAdsManager"))
            ui->googleAdsManager = o->GetComponent<GoogleAdsManager>();
}

}  // namespace

// Run this once the board and UiManager exist. The play parent is needed by ads, tutorial and
// settings alike, so it is settled before them. On the shell canvas the break screen, settings,
// connection dialog and rating prompt are added in that order, so changing the calls also changes
// which panel lies over another.
void BuildShell(engine::Engine& engine) {
    BuildAudio(engine);
    BuildServices(engine);
    GameObject* canvas = Canvas(engine, "ShellCanvas", 5);
    GameObject* play = PlayParent(engine, canvas);
    BuildAds(engine, canvas, play);
    // The hints go on their own lower canvas, while the button-step overlays and pointers go among
    // the board buttons or under the play parent.
    BuildTutorial(engine, TutorialCanvas(engine), play);
    BuildSettings(engine, canvas, play);
    BuildConnection(engine, canvas);
    BuildRateUs(engine, canvas);
    Register(engine);
}

}  // namespace scene
