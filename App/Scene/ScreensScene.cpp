#include <array>
#include <string>

#include "App/Scene/SceneKit.h"
#include "App/Scene/SceneParts.h"
#include "Deposit/Journal/Purchase.h"
#include "Deposit/Panels/ContactUsUI.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Animator.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ModalPanel.h"
#include "Engine/UI/ParticleEffect.h"
#include "Game/Board/GameManager.h"
#include "Game/Board/GetCoinAnim.h"
#include "Game/Levels/LevelManager.h"
#include "Game/Levels/LevelSetup.h"
#include "Game/Levels/PrograssionMain.h"
#include "Shell/Input/DragController.h"
#include "Shell/Screens/GameOverCanvas.h"
#include "Shell/Screens/HomeCanvas.h"
#include "Shell/Screens/PersistentCanvas.h"
#include "Shell/Screens/PlayCanvas.h"
#include "Shell/Screens/SuccessCanvas.h"
#include "Shell/Screens/UiManager.h"
#include "Util/HelperFuncs.h"

namespace scene {
namespace {

using engine::Animator;
using engine::Button;
using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::Vector2;
using engine::Vector3;

constexpr Vector2 kCanvasSize{1080, 1920};
constexpr Color kPanel{0.10f, 0.12f, 0.20f, 0.85f};
constexpr Color kGold{1.00f, 0.80f, 0.20f, 1};
constexpr Color kGoalIdle{0.22f, 0.26f, 0.38f, 1};
constexpr Color kGoalDone{0.18f, 0.62f, 0.30f, 1};
constexpr Color kOnGold{0.32f, 0.18f, 0.04f, 1};
// The bottom row of board buttons and the strip of goals under the coin counter.
constexpr float kButtonRowY = -830;
constexpr Vector2 kGoalsAt{-75, 745};
constexpr Vector2 kGoalsSize{560, 110};
// The level's final goal on a badge right of the strip; strip and badge centred together.
constexpr Vector2 kFinalGoalAt{kGoalsAt.x + kGoalsSize.x / 2 + 85, kGoalsAt.y};
constexpr Vector2 kFinalGoalSize{130, 110};
constexpr std::array<int, 5> kLevel0Goals{7, 9, 11, 13, 15};
// How far in front of the camera discovered coins fly, between the camera and the board.
constexpr float kFlightDepth = 7;

// Dark brown reads on the gold button where white washes out.
ButtonLook Look(Color colour) {
    return {colour, "", 52, colour == kGold ? kOnGold : Color::White()};
}

Animator* AddClip(GameObject* object, const std::string& clip, float length) {
    auto* animator = object->AddComponent<Animator>();
    animator->clips[clip] = length;
    animator->defaultClip = clip;
    return animator;
}

// A screen: a full-canvas panel that starts hidden unless it is the play screen.
GameObject* MakeScreen(Engine& engine, const std::string& name, GameObject* canvas, bool shown) {
    GameObject* screen = MakeUi(engine, canvas, name, {0, 0}, kCanvasSize);
    screen->SetActive(shown);
    return screen;
}

// A screen's backdrop fills the canvas edge to edge; rounding it would bare the corners.
void AddBackdrop(GameObject* screen, Color colour) {
    AddImage(screen, colour);
}

Vector3 ViewportPoint(Engine& engine, Vector2 viewport, float depth) {
    GameObject* cameraObject = engine.Find("Main Camera");
    auto* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    return camera ? camera->ViewportToWorldPoint({viewport.x, viewport.y, depth})
                  : Vector3{viewport.x, viewport.y, depth};
}

GameObject* MakePoint(Engine& engine, const std::string& name, GameObject* parent, Vector3 at) {
    GameObject* point = engine.CreateObject(name, parent ? &parent->transform() : nullptr);
    point->transform().SetPosition(at);
    return point;
}

void MakeBoardButtons(Engine& engine, GameObject* play, GameManager* manager) {
    Button* deal =
        MakeButton(engine, play, "DealButton", {0, kButtonRowY}, {340, 180}, Look(kGold), "");
    AddText(engine, deal->gameObject(), "Caption", {0, 36}, {300, 80}, "DEAL", 60, true)->color =
        kOnGold;
    Text* price =
        AddText(engine, deal->gameObject(), "PriceTxt", {30, -42}, {200, 64}, "FREE", 46, true);
    price->color = kOnGold;
    GameObject* icon = MakeUi(engine, deal->gameObject(), "CoinIcon", {-70, -42}, {54, 54});
    AddRoundedImage(icon, {0.86f, 0.52f, 0.04f, 1}, "coin");
    Button* merge = MakeButton(engine, play, "MergeButton", {370, kButtonRowY}, {300, 160},
                               Look({0.30f, 0.78f, 0.36f, 1}), "MERGE");
    // Greyed and faded, so a merge that cannot happen yet does not look pressable.
    merge->disabledTint = {0.42f, 0.42f, 0.45f, 0.75f};
    Button* shuffle = MakeButton(engine, play, "ShuffleButton", {-370, kButtonRowY}, {300, 160},
                                 Look({0.35f, 0.55f, 0.95f, 1}), "SHUFFLE");
    shuffle->disabledTint = {0.42f, 0.42f, 0.45f, 0.75f};
    // Over the middle of the board, big, where the eye is after a merge.
    Text* combo = AddText(engine, play, "ComboTxt", {0, 150}, {900, 160}, "", 120, true);
    combo->color = {1, 0.88f, 0.25f, 1};
    combo->gameObject()->SetActive(false);
    if (!manager)
        return;
    manager->dealBtn = deal;
    manager->mergeBtn = merge;
    manager->shuffleBtn = shuffle;
    manager->dealPriceTxt = price;
    manager->iconObject = icon;
    manager->mergeComboTxt = combo;
    CallOnClick(*deal, *manager, &GameManager::BtnDealNew);
    CallOnClick(*merge, *manager, &GameManager::BtnMergeStack);
    CallOnClick(*shuffle, *manager, &GameManager::BtnShuffle);
}

// The world point, depth in front of the camera, that the camera shows behind a UI element, so
// coins flying there land on the element.
Vector3 BehindUi(Engine& engine, GameObject* ui, float depth) {
    GameObject* cameraObject = engine.Find("Main Camera");
    auto* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    auto* canvas = engine::Canvas::Of(ui->transform());
    if (!camera || !canvas)
        return {};
    const Vector2 centre = canvas->ScreenRect(ui->transform()).Center();
    return camera->ScreenToWorldPoint({centre.x, centre.y, depth});
}

void MakeGoals(Engine& engine, GameObject* play, PrograssionMain& progression) {
    // A strip of its own under the coin counter, above the row of ad offers.
    GameObject* goals = MakeUi(engine, play, "Goals", kGoalsAt, kGoalsSize);
    AddRoundedImage(goals, kPanel);
    for (size_t g = 0; g < kLevel0Goals.size(); ++g) {
        const float x = 108.0f * (static_cast<float>(g) - 2);
        GameObject* widget = MakeUi(engine, goals, "Goal" + std::to_string(g), {x, 0}, {96, 96});
        // The highlight comes first: completing a goal hides the widget's first child.
        AddRoundedImage(MakeUi(engine, widget, "Highlight", {0, 0}, {106, 106}),
                        {1, 0.9f, 0.4f, 0.5f});
        AddClip(widget, "goal_pulse", 0.8f)->loop = true;
        // Hidden under the goal's own tile until the goal is met; the tile then turns into a
        // white tick over it.
        AddRoundedImage(MakeUi(engine, widget, "DoneTile", {0, 0}, {96, 96}), kGoalDone, {}, false);
        PrograssionThings thing;
        thing.coinName = "Coin" + std::to_string(kLevel0Goals[g]);
        thing.coinUi = widget;
        thing.imageBg = AddRoundedImage(MakeUi(engine, widget, "Bg", {0, 0}, {96, 96}), kGoalIdle,
                                        progression.bgSprite);
        thing.coinNo = AddText(engine, widget, "NoTxt", {0, 0}, {96, 96},
                               std::to_string(kLevel0Goals[g]), 44, true);
        thing.worldPos = MakePoint(engine, "Goal" + std::to_string(g) + "Point", nullptr,
                                   BehindUi(engine, widget, kFlightDepth));
        progression.AllCoinUis.push_back(thing);
    }
    GameObject* badge = MakeUi(engine, play, "FinalGoalBadge", kFinalGoalAt, kFinalGoalSize);
    AddRoundedImage(badge, kPanel, {}, false);
    AddText(engine, badge, "Caption", {0, 30}, {120, 40}, "GOAL", 28, true)->color = {0.8f, 0.8f,
                                                                                      0.9f, 1};
    progression.lastGoalTxt =
        AddText(engine, play, "LastGoalTxt", {kFinalGoalAt.x, kFinalGoalAt.y - 14}, {120, 64},
                std::to_string(kLevel0Goals.back()), 48, true);
    progression.lastGoalTxt->color = kGold;
}

void MakePlayExtras(Engine& engine, GameObject* play, PlayCanvas& canvas) {
    GameObject* pop = MakeUi(engine, play, "PopTxt", {0, 150}, {600, 300});
    canvas.scaleTxtAnims.push_back(AddClip(pop, "pop", 0.6f));
    AddText(engine, pop, "Txt", {0, 0}, {600, 300}, "", 220, true)->color = kGold;
    GameObject* flights = MakeUi(engine, play, "CoinFlights", {0, 0}, kCanvasSize);
    for (int i = 0; i < 3; ++i) {
        GameObject* flight =
            MakeUi(engine, flights, "CoinFlight" + std::to_string(i), {0, 0}, {90, 90});
        canvas.coinAnims.push_back(AddClip(flight, "coin_flight", 1));
    }
    canvas.goalAnim = AddClip(MakeUi(engine, play, "GoalAnim", kGoalsAt, kGoalsSize), "goal", 1);
    canvas.roundAnim = AddClip(MakeUi(engine, play, "RoundAnim", {0, 0}, {800, 200}), "round", 1);
    GameObject* hand = MakeUi(engine, play, "Hand", {0, 0}, {140, 140});
    canvas.handleParent = hand;
    Image* pointer =
        AddRoundedImage(MakeUi(engine, hand, "Pointer", {0, 0}, {140, 140}), {1, 1, 1, 0}, "hand");
    pointer->raycastTarget = false;
    canvas.handleToMove = pointer;
    canvas.dragControls = hand->AddComponent<DragController>();
    canvas.dragControls->eventSys = &engine.GetService<engine::EventSystem>();
}

// The shop covers the board completely: a pack's price must not be read against moving coins.
constexpr Color kShopBackdrop{0.08f, 0.10f, 0.17f, 1};
// Canvas orders: the board's screens, the tutorial's hints (1, the shell's), the shop over
// them, the coin counter over the shop (it is the shop's way in and shows what a pack brought).
constexpr int kShopOrder = 2;
constexpr int kCounterOrder = 3;
constexpr Vector2 kCoinBarAt{-300, 900};

std::string PackCaption(const ProductData& pack) {
    return std::to_string(pack.coinCount) + " COINS   $" + HelperFuncs::AutoDoubleCash(pack.amount);
}

GameObject* MakeShop(Engine& engine, GameObject* canvas, GameManager* manager) {
    GameObject* shop = MakeScreen(engine, "Shop", canvas, false);
    shop->AddComponent<engine::Canvas>()->sortingOrder = kShopOrder;
    auto* panel = shop->AddComponent<engine::ModalPanel>();
    AddBackdrop(shop, kShopBackdrop);
    AddText(engine, shop, "Title", {0, 760}, {900, 120}, "COIN SHOP", 80, true);
    engine::Ref<GameManager> board = manager;
    for (const auto& [index, pack] : GameManager::ProductDataDicts()) {
        Button* button = MakeButton(engine, shop, "Pack" + std::to_string(index - 1),
                                    {0, 560.0f - 190.0f * float(index - 1)}, {760, 160},
                                    Look({0.25f, 0.45f, 0.85f, 1}), PackCaption(pack));
        button->onClick.AddListener([board, index = index] {
            if (board)
                board->BuyProduct(index);
        });
    }
    Button* close = MakeButton(engine, shop, "CloseButton", {0, -820}, {360, 140},
                               Look({0.8f, 0.3f, 0.3f, 1}), "CLOSE");
    panel->closeButtons.push_back(close);
    engine::Ref<GameObject> shown = shop;
    close->onClick.AddListener([shown] {
        if (UiManager::Instance)
            UiManager::Instance->MakeTf(shown.get());
    });
    return shop;
}

void MakeHome(Engine& engine, GameObject* canvas, UiManager& ui) {
    GameObject* home = MakeScreen(engine, "Home", canvas, false);
    AddBackdrop(home, kPanel);
    auto* screen = home->AddComponent<HomeCanvas>();
    screen->displayLevel = LevelManager::LevelDisplay;
    screen->levelTxt =
        AddText(engine, home, "LevelTxt", {0, 300}, {800, 160}, "Level 01", 96, true);
    Button* start =
        MakeButton(engine, home, "PlayButton", {0, -300}, {420, 180}, Look(kGold), "PLAY");
    start->onClick.AddListener([] {
        if (UiManager::Instance)
            UiManager::Instance->Play();
    });
    GameObject* blocking = MakeUi(engine, home, "BlockingImg", {0, 0}, kCanvasSize);
    AddRoundedImage(blocking, {0, 0, 0, 0.01f});
    screen->blockingImg = blocking;
    ui.allCanvas.home = screen;
}

void MakeEndScreens(Engine& engine, GameObject* canvas, UiManager& ui) {
    GameObject* won = MakeScreen(engine, "Success", canvas, false);
    AddBackdrop(won, kPanel);
    AddText(engine, won, "Title", {0, 520}, {900, 140}, "LEVEL COMPLETE!", 96, true)->color = kGold;
    auto* success = won->AddComponent<SuccessCanvas>();
    success->countAdding = AddText(engine, won, "CountTxt", {0, 200}, {800, 160}, "0", 110, true);
    success->celebrationParticle = MakeUi(engine, won, "Celebration", {0, 400}, {800, 400})
                                       ->AddComponent<engine::ParticleEffect>();
    success->pivotForCoins = MakeUi(engine, won, "CoinsPivot", {0, 0}, {100, 100});
    Button* next =
        MakeButton(engine, won, "NextButton", {0, -400}, {420, 180}, Look(kGold), "NEXT");
    CallOnClick(*next, *success, &SuccessCanvas::MoveToNextLevel);
    success->originalBtn = next;
    ui.allCanvas.success = success;
    ui.completedUi = won;

    GameObject* lost = MakeScreen(engine, "GameOver", canvas, false);
    AddBackdrop(lost, kPanel);
    AddText(engine, lost, "Title", {0, 520}, {900, 140}, "GAME OVER", 96, true)->color = {1, 0.45f,
                                                                                          0.4f, 1};
    auto* gameOver = lost->AddComponent<GameOverCanvas>();
    gameOver->countAdding = AddText(engine, lost, "CountTxt", {0, 200}, {800, 160}, "0", 110, true);
    Button* retry =
        MakeButton(engine, lost, "RetryButton", {0, -400}, {420, 180}, Look(kGold), "RETRY");
    retry->onClick.AddListener([] {
        if (UiManager::Instance)
            UiManager::Instance->HomeScreenLoad();
    });
    ui.allCanvas.gameOver = gameOver;

    GameObject* loading = MakeScreen(engine, "Loading", canvas, false);
    AddBackdrop(loading, {0, 0, 0, 1});
    ui.allCanvas.loading = loading;
}

void MakePersistent(Engine& engine, UiManager& ui, GameObject* shop) {
    GameObject* root = engine.CreateObject("PersistentCanvas");
    root->transform().SetSize(kCanvasSize);
    // Above the screens and the shop, under the shell's panels (settings, dialogs): a panel
    // covers the counter and the bursts and popups a merge leaves here.
    root->AddComponent<engine::Canvas>()->sortingOrder = kCounterOrder;
    root->SetActive(false);
    auto* persistent = root->AddComponent<PersistentCanvas>();
    // Wide enough for nine digits between the coin and the "+": a balance of a purchase or two
    // runs to five digits, and no number the player earns may run under the "+".
    Button* bar = MakeButton(engine, root, "CoinBar", kCoinBarAt, {460, 100}, Look(kPanel), "");
    AddRoundedImage(MakeUi(engine, bar->gameObject(), "CoinIcon", {-190, 0}, {80, 80}),
                    {1, 0.85f, 0.1f, 1}, "coin");
    persistent->coinTxt =
        AddText(engine, bar->gameObject(), "CoinTxt", {20, 0}, {320, 100}, "", 48, true);
    persistent->coinTxt->alignment = engine::TextAlignment::Left;
    persistent->btn = bar;
    // The bar is the way into the shop; the "+" says so.
    AddText(engine, bar->gameObject(), "Plus", {205, 0}, {50, 100}, "+", 72, true)->color = kGold;
    engine::Ref<GameObject> shopRef = shop;
    bar->onClick.AddListener([shopRef] {
        if (UiManager::Instance)
            UiManager::Instance->MakeTf(shopRef.get());
    });
    // Sparks that burst each time it is shown and are gone with its clip: a merge leaves copies
    // of it over the stack for a long while, which must not stay drawn there.
    GameObject* flourish = MakeUi(engine, root, "PartCoin", kCoinBarAt, {170, 170});
    auto* sparks = flourish->AddComponent<engine::ParticleEffect>();
    sparks->color = {1, 0.85f, 0.3f, 1};
    sparks->particles = 20;
    sparks->duration = 1.2f;
    sparks->playOnAwake = true;
    persistent->partCoinParticle = AddClip(flourish, "coin_burst", sparks->duration);
    flourish->SetActive(false);
    persistent->partCoin = flourish;
    GameObject* popup = engine.CreateTemplate("GetCoinAnim");
    popup->transform().SetSize({300, 100});
    auto* reward = popup->AddComponent<GetCoinAnim>();
    // Above the stack it rises from, clear of the number on the merged coin.
    reward->coinTxt = AddText(engine, popup, "CoinTxt", {0, 110}, {300, 100}, "", 64, true);
    reward->coinTxt->color = kGold;
    persistent->getCoinAnim = popup;
    ui.allCanvas.persistent = persistent;
    root->SetActive(true);
}

void MakeLevelObjects(Engine& engine, LevelSetup& levels, GameManager* manager) {
    levels.mainLevel = engine.Find("Board");
    // The next board waits behind the current one and slides into its place.
    GameObject* incoming = engine.CreateObject("AnimLevel");
    incoming->transform().SetPosition({0, -3.809f, 25});
    auto* floor = incoming->AddComponent<engine::MeshRenderer>();
    floor->shape = engine::MeshShape::Quad;
    floor->material = {"AnimLevelMat", {0.45f, 0.36f, 0.28f, 1}};
    incoming->transform().SetLocalScale({6, 1, 6});
    levels.animLevel = incoming;
    if (!manager)
        return;
    levels.gameManager = manager;
    levels.digit1Coin = manager->digit1Coin.get();
    levels.digit2Coin = manager->digit2Coin.get();
    levels.digit3Coin = manager->digit3Coin.get();
    levels.grayCoin = manager->grayCoin.get();
    levels.allCoinMats = manager->allCoinMats;
}

void BindHooks(UiManager& ui, GameObject* play) {
    engine::Ref<GameObject> playScreen = play;
    engine::Ref<UiManager> self = &ui;
    ui.splash.AddListener([self] {
        if (self && self->allCanvas.home)
            self->allCanvas.home->gameObject()->SetActive(true);
    });
    ui.beforePlay.AddListener([self, playScreen] {
        if (self && self->allCanvas.home)
            self->allCanvas.home->gameObject()->SetActive(false);
        if (playScreen)
            playScreen->SetActive(true);
    });
    ui.win.AddListener([self] {
        if (self && self->allCanvas.success)
            self->allCanvas.success->gameObject()->SetActive(true);
    });
    ui.fail.AddListener([self] {
        if (self && self->allCanvas.gameOver)
            self->allCanvas.gameOver->gameObject()->SetActive(true);
    });
}

// The screens' manager, inactive until the whole scene is wired.
UiManager* MakeUiManager(engine::Engine& engine, GameManager* manager) {
    GameObject* uiObject = engine.CreateObject("UiManager");
    uiObject->SetActive(false);
    auto* ui = uiObject->AddComponent<UiManager>();
    ui->WaitToStart = false;
    ui->timer = 1;
    ui->gameManager = manager;
    // The support e-mail as the deposit panel's own contact button sends it.
    ui->sendServiceEmail = [] { ContactUsUI::SendServiceEmail(Purchases::UnansweredRef()); };
    return ui;
}

// The one canvas with every screen on it; the play screen is the first.
GameObject* MakeScreens(engine::Engine& engine, UiManager& ui, GameManager* manager) {
    GameObject* canvas = engine.CreateObject("Canvas");
    canvas->transform().SetSize(kCanvasSize);
    canvas->AddComponent<engine::Canvas>();
    GameObject* play = MakeScreen(engine, "Play", canvas, true);
    auto* playCanvas = play->AddComponent<PlayCanvas>();
    playCanvas->canvasThis = canvas->GetComponent<engine::Canvas>();
    ui.allCanvas.playArea = playCanvas;
    MakeBoardButtons(engine, play, manager);
    MakePlayExtras(engine, play, *playCanvas);
    // After the play screen, so the home screen is drawn over it rather than under its buttons.
    MakeHome(engine, canvas, ui);
    MakeEndScreens(engine, canvas, ui);
    GameObject* shop = MakeShop(engine, canvas, manager);
    MakePersistent(engine, ui, shop);
    return play;
}

// The level's goals and where the coins that reach them fly, inactive until the scene is wired.
PrograssionMain* MakeProgression(engine::Engine& engine, GameObject* play) {
    GameObject* progressionObject = engine.CreateObject("PrograssionMain");
    progressionObject->SetActive(false);
    auto* progression = progressionObject->AddComponent<PrograssionMain>();
    progression->normalClr = kGoalIdle;
    // The goal being played turns white; its number then needs a dark colour to stay legible.
    progression->selectCoinClr = {0.80f, 0.36f, 0.02f, 1};
    progression->trueMarkSprite = "goal_tick";
    MakeGoals(engine, play, *progression);
    progression->topAnimPos = MakePoint(engine, "TopAnimPoint", nullptr,
                                        ViewportPoint(engine, {0.5f, 0.72f}, kFlightDepth));
    // Coins that are no goal fly into the coin counter.
    progression->nonGoalWorldPos =
        MakePoint(engine, "NonGoalPoint", nullptr,
                  BehindUi(engine, engine.Find("PersistentCanvas/CoinBar"), kFlightDepth));
    return progression;
}

LevelSetup* MakeLevelSetup(engine::Engine& engine, GameManager* manager) {
    GameObject* levelObject = engine.CreateObject("LevelSetup");
    levelObject->SetActive(false);
    auto* levels = levelObject->AddComponent<LevelSetup>();
    MakeLevelObjects(engine, *levels, manager);
    return levels;
}

}  // namespace

void BuildScreens(engine::Engine& engine) {
    GameObject* managerObject = engine.Find("GameManager");
    GameManager* manager = managerObject ? managerObject->GetComponent<GameManager>() : nullptr;

    // Scene-wide components wake only once everything they reference is wired, as an editor
    // scene would load them.
    engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    UiManager* ui = MakeUiManager(engine, manager);
    GameObject* play = MakeScreens(engine, *ui, manager);
    PrograssionMain* progression = MakeProgression(engine, play);
    ui->prograssionMain = progression;
    LevelSetup* levels = MakeLevelSetup(engine, manager);
    ui->levelSetup = levels;
    BindHooks(*ui, play);

    ui->gameObject()->SetActive(true);
    progression->gameObject()->SetActive(true);
    levels->gameObject()->SetActive(true);
}

}  // namespace scene
