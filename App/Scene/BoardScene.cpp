#include <array>
#include <string>

#include "App/Scene/SceneParts.h"
#include "App/Scene/SelectedTrayLight.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/BoxCollider.h"
#include "Engine/Core/Engine.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ParticleEffect.h"
#include "Game/Board/CoinsScript.h"
#include "Game/Board/EmojiSelector.h"
#include "Game/Board/GameManager.h"
#include "Game/Stacks/Coin.h"
#include "Game/Stacks/StackMain.h"

namespace scene {
namespace {

using engine::Color;
using engine::Engine;
using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;
using engine::MeshShape;
using engine::Text;
using engine::Vector3;

constexpr int kStacks = 12;
constexpr int kSlots = 10;
constexpr int kColumns = 4;
constexpr float kColumnStep = 1.5f;
constexpr float kRowStep = 2.3f;
constexpr float kSlotStep = 0.11f;
constexpr float kWallHeight = 0.3f;
// Heights of the tray floors and the price between them. The price stays switched on once a
// tray is bought or offered for an ad, so it lies under those floors and above the buy floors
// only; the drawing orders by depth, so the higher floor hides it.
constexpr float kPlanY = 0.06f;
constexpr float kBuyPlanY = 0.03f;
constexpr float kPriceY = 0.045f;
// Coins park far outside the view while they serve as templates.
constexpr Vector3 kParked{1000, 1000, 1000};

// Sixteen coin colours, one per place in a level's catalogue. All sixteen numbers of a level can
// lie on the board together, beside the grey mystery coin, so every two of them differ clearly
// in hue or lightness (not only neighbours), and none is so light that the white number on it
// washes out.
constexpr std::array<Color, 16> kCoinColours{{
    {0.75f, 0.65f, 0.00f, 1},
    {1.00f, 0.15f, 0.90f, 1},
    {0.00f, 0.35f, 0.35f, 1},
    {0.50f, 0.50f, 1.00f, 1},
    {1.00f, 0.50f, 0.05f, 1},
    {0.00f, 0.65f, 0.60f, 1},
    {0.00f, 0.35f, 0.65f, 1},
    {1.00f, 0.45f, 0.50f, 1},
    {0.50f, 0.00f, 0.95f, 1},
    {0.00f, 0.70f, 0.95f, 1},
    {0.35f, 0.30f, 0.30f, 1},
    {0.10f, 0.75f, 0.00f, 1},
    {0.80f, 0.00f, 0.00f, 1},
    {0.25f, 0.40f, 0.00f, 1},
    {0.70f, 0.00f, 0.40f, 1},
    {0.55f, 0.35f, 0.00f, 1},
}};

MeshRenderer* AddBody(GameObject* object, MeshShape shape, Material material, Vector3 scale) {
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->shape = shape;
    renderer->material = std::move(material);
    object->transform().SetLocalScale(scale);
    return renderer;
}

Text* AddLabel(Engine& engine, GameObject* parent, const std::string& name, Vector3 local,
               const std::string& text, float size) {
    auto* object = engine.CreateObject(name, &parent->transform());
    object->transform().SetLocalPosition(local);
    auto* label = object->AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->bold = true;
    return label;
}

// A coin template: the coin on its root, the body as a child with the number on two faces.
Coin* MakeCoinTemplate(Engine& engine, const std::string& name, float labelSize, Color colour) {
    GameObject* root = engine.CreateTemplate(name);
    root->transform().SetPosition(kParked);
    auto* coin = root->AddComponent<Coin>();
    GameObject* body = engine.CreateObject("Mesh", &root->transform());
    coin->coinMesh = AddBody(body, MeshShape::Disc, {name + "Mat", colour}, {0.9f, 0.1f, 0.9f});
    coin->noTxts.push_back(AddLabel(engine, body, "TopTxt", {0, 0.06f, 0}, "", labelSize));
    // The rim number stays faint so a pile reads by its top coin, not as a column of digits.
    Text* front = AddLabel(engine, body, "FrontTxt", {0, 0, -0.46f}, "", labelSize * 0.35f);
    front->color = {1, 1, 1, 0.25f};
    coin->noTxts.push_back(front);
    return coin;
}

void MakeCoinTemplates(Engine& engine, GameManager& manager) {
    manager.digit1Coin = MakeCoinTemplate(engine, "Digit1Coin", 40, kCoinColours[0]);
    manager.digit2Coin = MakeCoinTemplate(engine, "Digit2Coin", 34, kCoinColours[0]);
    manager.digit3Coin = MakeCoinTemplate(engine, "Digit3Coin", 26, kCoinColours[0]);
    Coin* gray = MakeCoinTemplate(engine, "GrayCoin", 40, {0.55f, 0.55f, 0.58f, 1});
    gray->coinNo = CoinNo::GrayCoin;
    GameObject* mark = engine.CreateObject("QueMark", &gray->gameObject()->transform());
    // Shown on the middle of three mystery coins, so it stands just above the top one.
    mark->transform().SetLocalPosition({0, 0.28f, 0});
    auto* question = mark->AddComponent<Text>();
    question->text = "?";
    question->fontSize = 52;
    question->bold = true;
    question->color = {1, 0.92f, 0.3f, 1};
    mark->SetActive(false);
    gray->queMark = mark;
    manager.grayCoin = gray;
    for (size_t i = 0; i < kCoinColours.size(); ++i)
        manager.allCoinMats.push_back({"CoinMat" + std::to_string(i), kCoinColours[i]});
}

GameObject* MakePlan(Engine& engine, GameObject* stack, const std::string& name, Color colour,
                     const std::string& caption, float captionSize = 24) {
    GameObject* plan = engine.CreateObject(name, &stack->transform());
    // The state colours the whole floor of the tray, just above the base, below the first coin.
    plan->transform().SetLocalPosition({0, kPlanY, 0});
    AddBody(plan, MeshShape::Quad, {name + "Mat", colour}, {1.1f, 1, 1.1f});
    if (!caption.empty())
        AddLabel(engine, plan, "Caption", {0, 0.02f, 0}, caption, captionSize);
    plan->SetActive(false);
    return plan;
}

void MakeWalls(Engine& engine, GameObject* stack, StackMain& main) {
    const Material sideNor{"SideNor", {0.93f, 0.86f, 0.74f, 1}};
    const Material sideRent{"SideRent", {1.00f, 0.80f, 0.28f, 1}};
    const Material baseNor{"BaseNor", {0.55f, 0.42f, 0.30f, 1}};
    const Material baseRent{"BaseRent", {0.90f, 0.58f, 0.14f, 1}};
    main.sideNorMat = sideNor;
    main.sideRentMat = sideRent;
    main.baseNorMat = baseNor;
    main.baseRentMat = baseRent;
    GameObject* base = engine.CreateObject("Base", &stack->transform());
    main._base = AddBody(base, MeshShape::Box, baseNor, {1.2f, 0.1f, 1.2f});
    // Low rims: the tray holds the pile without hiding it.
    const std::array<std::pair<const char*, Vector3>, 3> walls{
        {{"SideLeft", {-0.58f, kWallHeight / 2, 0}},
         {"SideRight", {0.58f, kWallHeight / 2, 0}},
         {"SideBack", {0, kWallHeight / 2, 0.58f}}}};
    for (const auto& [name, at] : walls) {
        GameObject* wall = engine.CreateObject(name, &stack->transform());
        wall->transform().SetLocalPosition(at);
        const bool back = std::string(name) == "SideBack";
        main.sides.push_back(
            AddBody(wall, MeshShape::Box, sideNor,
                    back ? Vector3{1.2f, kWallHeight, 0.06f} : Vector3{0.06f, kWallHeight, 1.2f}));
    }
}

void MakeVisuals(Engine& engine, GameObject* stack, StackMain& main) {
    main.lockPlan = MakePlan(engine, stack, "Lock", {0.24f, 0.25f, 0.31f, 1}, "LOCKED");
    main.openPlanStack = MakePlan(engine, stack, "Open", {0.80f, 0.66f, 0.48f, 1}, "");
    main.readytoOpenplan = MakePlan(engine, stack, "Buy", {0.22f, 0.70f, 0.36f, 1}, "BUY", 22);
    main.readytoOpenBroplan =
        MakePlan(engine, stack, "BuyBro", {0.42f, 0.30f, 0.34f, 1}, "BUY", 22);
    // The caption goes to the front of the floor, leaving its middle to the price; nearer the
    // camera than the floor's centre, it is drawn after the floor.
    for (GameObject* buy : {main.readytoOpenplan.get(), main.readytoOpenBroplan.get()}) {
        buy->transform().SetLocalPosition({0, kBuyPlanY, 0});
        buy->transform().GetChild(0)->SetLocalPosition({0, 0.02f, -0.36f});
    }
    main.adsplan = MakePlan(engine, stack, "Ads", {0.22f, 0.50f, 0.95f, 1}, "AD", 44);
    // A rented tray keeps its coins on the floor, so its countdown sits on a tag in front.
    main.adsTextplan = MakePlan(engine, stack, "Rented", {0.98f, 0.72f, 0.18f, 1}, "");
    main.adsTextplan->transform().SetLocalPosition({0, 0.02f, -0.8f});
    main.adsTextplan->transform().SetLocalScale({0.9f, 1, 0.3f});
    main.adsRentTxt = AddLabel(engine, main.adsTextplan.get(), "RentTime", {0, 0.03f, 0}, "", 24);
    GameObject* glow = engine.CreateObject("Glow", &stack->transform());
    // Above the tray floor and wider than the tray, so it lights the floor and rims the walls.
    glow->transform().SetLocalPosition({0, 0.08f, 0});
    AddBody(glow, MeshShape::Quad, {"Glow", {1, 0.93f, 0.25f, 0.75f}}, {1.5f, 1, 1.5f});
    glow->SetActive(false);
    main.glow = glow;
    // The same place as the glow: a stack being merged cannot be picked from.
    GameObject* light = engine.CreateObject("SelectedLight", &stack->transform());
    light->transform().SetLocalPosition({0, 0.08f, 0});
    AddBody(light, MeshShape::Quad, {"SelectedLight", {0.45f, 0.90f, 1, 0.8f}}, {1.45f, 1, 1.45f});
    light->SetActive(false);
    GameObject* price = engine.CreateObject("Price", &stack->transform());
    price->transform().SetLocalPosition({0, kPriceY, 0});
    main.priceLabels = price;
    main.unlockPriceTxt = AddLabel(engine, price, "PriceTxt", {0, 0, 0}, "", 40);
    main.unlockPriceBroTxt = AddLabel(engine, price, "PriceBroTxt", {0, 0, 0}, "", 40);
    // Both prices share the spot; the tray's colour tells whether it is affordable, so the
    // second stays clear instead of tinting the one that is read.
    main.unlockPriceBroTxt->color = {1, 0.62f, 0.62f, 0};
    price->SetActive(false);
}

StackMain* MakeStack(Engine& engine, GameObject* board, int index) {
    GameObject* stack = engine.CreateObject("Stack" + std::to_string(index), &board->transform());
    const int row = index / kColumns;
    const int column = index % kColumns;
    stack->transform().SetLocalPosition(
        {(column - (kColumns - 1) / 2.0f) * kColumnStep, 0, (1 - row) * kRowStep});
    auto* collider = stack->AddComponent<engine::BoxCollider>();
    collider->center = {0, 0.6f, 0};
    collider->size = {1.3f, 1.3f, 1.3f};
    auto* main = stack->AddComponent<StackMain>();
    main->stackStatus = index < 3 ? StackStatus::Open : StackStatus::Lock;
    main->unlockPrice = index < 3 ? 100 : 100 + 50 * (index - 3);
    if (index == 0)
        main->tutorialName = "SELECT";
    if (index == 2)
        main->tutorialName = "MOVE";
    MakeWalls(engine, stack, *main);
    MakeVisuals(engine, stack, *main);
    GameObject* slots = engine.CreateObject("Slots", &stack->transform());
    for (int i = 0; i < kSlots; ++i) {
        GameObject* slot = engine.CreateObject("Slot" + std::to_string(i), &slots->transform());
        slot->transform().SetLocalPosition({0, 0.1f + kSlotStep * i, 0});
        main->coinPlaces.push_back(slot);
    }
    return main;
}

engine::ParticleEffect* MakeParticleTemplate(Engine& engine, const std::string& name, Color colour,
                                             float duration) {
    GameObject* object = engine.CreateTemplate(name);
    auto* effect = object->AddComponent<engine::ParticleEffect>();
    effect->color = colour;
    effect->duration = duration;
    effect->playOnAwake = true;
    return effect;
}

void MakeExtras(Engine& engine) {
    GameObject* emoji = engine.CreateObject("Emoji");
    emoji->transform().SetPosition({0, 3, 0});
    auto* selector = emoji->AddComponent<EmojiSelector>();
    selector->emojiParticle = emoji->AddComponent<engine::ParticleEffect>();
    selector->emojiMat = emoji->AddComponent<engine::Image>();
    selector->winEmoji = {"emoji_smile", "emoji_star", "emoji_party"};
    selector->loseEmoji = {"emoji_sad", "emoji_cry"};
    GameObject* sounds = engine.CreateObject("CoinSounds");
    auto* script = sounds->AddComponent<CoinsScript>();
    for (const char* clip : {"coin", "deal", "merge"}) {
        GameObject* source = engine.CreateObject(clip, &sounds->transform());
        auto* audio = source->AddComponent<engine::AudioSource>();
        audio->clip = clip;
        script->audios.push_back(audio);
    }
}

}  // namespace

void BuildBoard(engine::Engine& engine) {
    GameObject* board = engine.CreateObject("Board");
    // A mat under each row rather than one under the board: the drawing orders by depth, and a
    // single floor would sort in front of the back row and hide it.
    for (int row = 0; row < kStacks / kColumns; ++row) {
        GameObject* mat = engine.CreateObject("RowMat" + std::to_string(row), &board->transform());
        mat->transform().SetLocalPosition({0, -0.06f, (1 - row) * kRowStep});
        AddBody(mat, MeshShape::Quad, {"RowMat", {0.23f, 0.29f, 0.45f, 1}},
                {kColumns * kColumnStep + 0.3f, 1, 1.75f});
    }
    GameObject* managerObject = engine.CreateObject("GameManager");
    auto* manager = managerObject->AddComponent<GameManager>();
    MakeCoinTemplates(engine, *manager);
    auto* lights = engine.CreateObject("TrayLights")->AddComponent<SelectedTrayLight>();
    lights->board = manager;
    for (int i = 0; i < kStacks; ++i) {
        StackMain* stack = MakeStack(engine, board, i);
        manager->allStack.push_back(stack);
        lights->trays.push_back({stack, stack->gameObject()->Find("SelectedLight")});
    }
    manager->partMerge = MakeParticleTemplate(engine, "PartMerge", {1, 0.9f, 0.3f, 1}, 0.8f);
    manager->partStar = MakeParticleTemplate(engine, "PartStar", {1, 1, 0.6f, 1}, 2);
    // Dealt coins come in from below the board, nearest the player: just above the button row,
    // far enough from the camera that they do not swell over the board.
    manager->spawnPosRot = {{0, 0.6f, -3.7f}, {0, 0, 0}};
    MakeExtras(engine);
}

}  // namespace scene
