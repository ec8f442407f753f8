#include "App/GameHost.h"

#include <cstdlib>
#include <stdexcept>

#include "App/Deployment.h"
#include "App/EmbeddedSandbox.h"
#include "App/Scene/SceneParts.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Journal/Purchase.h"
#include "Engine/Core/BoxCollider.h"
#include "Engine/Core/Camera.h"
#include "Engine/Core/NoticeBoard.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Engine/UI/Canvas.h"
#include "Engine/WebView/WebViewService.h"
#include "Util/HelperFuncs.h"

namespace {
constexpr const char* kSceneName = "Game";
constexpr const char* kDatabaseName = "settings.db";
constexpr const char* kCreditNoticeTopic = "purchase";
constexpr double kCreditNoticeSeconds = 6.0;
// Long enough to read and note an order's reference.
constexpr double kReferenceNoticeSeconds = 60.0;
void AskOpenOrders();
}  // namespace

// banner_ reads the callback from options_, not from the moved-from parameter; this works because
// options_ is declared, and so initialised, first.
GameHost::GameHost(GameOptions options) : options_(std::move(options)), banner_(options_.onNotice) {
    if (options_.dataDir.empty())
        options_.dataDir = DefaultDataDir();
    if (!options_.buildScene)
        options_.buildScene = scene::BuildGameScene;
    Launch();
}

GameHost::~GameHost() {
    Quit();
}

std::filesystem::path GameHost::DefaultDataDir() {
    // A variable that is set but empty counts as unset, so the search falls through to the next
    // place.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "coinstack";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "coinstack";
    return std::filesystem::current_path() / "coinstack-data";
}

void GameHost::Launch() {
    // The deployment is read before anything else so a bad file stops the start cleanly.
    Deployment deployment;
    if (options_.deployment) {
        auto read = ReadDeployment(*options_.deployment);
        if (!read)
            throw std::runtime_error("cannot use the deployment settings in " +
                                     options_.deployment->string());
        deployment = std::move(*read);
    }
    std::unique_ptr<engine::Clock> clock;
    if (options_.frameSeconds <= 0)
        clock = std::make_unique<engine::RealClock>();
    else
        clock = std::make_unique<engine::ManualClock>(options_.frameSeconds,
                                                      options_.seed ? nextWallStart_ : -1);
    if (options_.seed)
        engine::Random::InitState(*options_.seed);
    engine_ = std::make_unique<engine::Engine>(std::move(clock));
    store_ = std::make_unique<engine::SettingsStore>(options_.dataDir / kDatabaseName);
    engine::Settings::Bind(*engine_, store_.get());
    engine::SettingsStore* store = store_.get();
    engine_->AddFrameHook(engine::FrameStep::EndOfFrame, [store] { store->EndFrame(); });
    // A phone may end a backgrounded game without a word, so what it had is saved on the way out.
    engine_->AddFocusHook([store](bool focused) {
        if (!focused)
            store->Save();
        else
            AskOpenOrders();
    });
    banner_.Attach(*engine_);
    const bool fromFile = options_.deployment.has_value();
    if (EmbeddedSandbox::IsWanted(fromFile ? &deployment : nullptr))
        sandbox_ = EmbeddedSandbox::Start(options_.dataDir, *engine_, deployment, fromFile);
    SetActiveDeployment(std::move(deployment));
    if (!options_.browser.empty())
        engine::WebViewService::SetBrowserProgram(options_.browser);
    if (!options_.webView)
        engine_->GetService<engine::WebViewService>().Disable();
    engine_->AddScene(kSceneName, options_.buildScene);
    engine_->LoadScene(kSceneName);
    WatchOpenOrders();
}

namespace {

// The journal's questions go through the order's owner, which sends them on a free path.
void AskOwner(const PendingOrder& order, PendingOrderJournal::Reply reply) {
    if (const auto owner = Purchases::Instance().Of(order.ref))
        owner->Ask(std::move(reply));
    else
        reply(ConfirmAnswer::NoAnswer);
}

// Back in the foreground: a page left for the browser is the player's own question, and goes
// before the journal's.
void AskOpenOrders() {
    Purchases::Instance().OnFocus();
    PendingOrderJournal::Instance().Reconfirm();
}

}  // namespace

// Orders a crash or a closed game left open are confirmed again from the first frame on.
void GameHost::WatchOpenOrders() {
    PendingOrderJournal& journal = PendingOrderJournal::Of(*engine_);
    journal.SetConfirmer(order_path::kPayCenter, AskOwner);
    journal.SetConfirmer(order_path::kGameBackend, AskOwner);
    journal.SetBusy([](const std::string& ref) { return Purchases::Instance().Busy(ref); });
    ShowLateCredits(journal);
    engine_->AddFrameHook(engine::FrameStep::Deliver, [] {
        Purchases::Instance().Tick();
        PendingOrderJournal::Instance().Tick();
    });
    journal.Reconfirm();
}

// What the order owners and the journal tell the player goes into the game's own notice (the
// line the dumps read) and, for a while, onto the banner above the screen: a pack credited by a
// later confirmation, a refusal, a payment still being checked, an order's reference.
void GameHost::ShowLateCredits(PendingOrderJournal& journal) {
    creditNoticeUntil_.reset();
    journal.SetNotifier([this](const std::string& text) {
        HelperFuncs::ShowNotification(text);
        const bool good = text.rfind("Purchase completed", 0) == 0;
        engine::NoticeBoard::Of(*engine_).Post(
            kCreditNoticeTopic, text,
            good ? engine::NoticeBoard::Tone::Good : engine::NoticeBoard::Tone::Problem);
        const bool reference = text.find("reference") != std::string::npos;
        creditNoticeUntil_ = engine::Time::Now().unscaledTime +
                             (reference ? kReferenceNoticeSeconds : kCreditNoticeSeconds);
    });
    engine_->AddFrameHook(engine::FrameStep::EndOfFrame, [this] {
        if (creditNoticeUntil_ && engine::Time::Now().unscaledTime >= *creditNoticeUntil_) {
            engine::NoticeBoard::Of(*engine_).Withdraw(kCreditNoticeTopic);
            creditNoticeUntil_.reset();
        }
    });
}

void GameHost::Quit() {
    if (!engine_)
        return;
    // A relaunched seeded run goes on from the instant the previous one stopped.
    nextWallStart_ = engine_->clock().WallNow();
    engine_.reset();
    // After the engine, whose HTTP exchanges with it have then ended; the store's binding went
    // with the engine.
    sandbox_.reset();
    store_.reset();
}

// A seeded relaunch seeds the generator afresh with the same number, while the wall clock carries
// on from where it stopped.
void GameHost::Relaunch() {
    Quit();
    Launch();
}

void GameHost::Frames(int count) {
    engine_->RunFrames(count);
}
void GameHost::Seconds(double seconds) {
    engine_->RunSeconds(seconds);
}

void GameHost::TapScreen(engine::Vector2 point) {
    engine_->input().Push({engine::PointerPhase::Began, point, 0, true});
    engine_->input().Push({engine::PointerPhase::Ended, point, 0, true});
}

CommandResult GameHost::Click(std::string_view path) {
    engine::GameObject* object = engine_->Find(path);
    if (!object)
        return CommandResult::Failed("no object at path '" + std::string(path) + "'");
    return ClickObject(object);
}

CommandResult GameHost::ClickObject(const engine::GameObject* object) {
    if (!object)
        return CommandResult::Failed("no object to click");
    engine::Canvas* canvas = engine::Canvas::Of(object->transform());
    if (!canvas)
        return CommandResult::Failed("'" + object->name +
                                     "' is not a UI object (no canvas above it)");
    // The press carries a point and not the object, so Done means that it was queued, not that
    // this object reacted.
    TapScreen(canvas->ScreenRect(object->transform()).Center());
    return CommandResult::Done();
}

CommandResult GameHost::TapObject(const engine::GameObject* object) {
    if (!object)
        return CommandResult::Failed("no object to tap");
    engine::Camera* camera = engine::Camera::main();
    if (!camera)
        return CommandResult::Failed("the scene has no camera");
    engine::Vector3 centre = object->transform().position();
    // The collider's centre is in local coordinates and may lie away from the object's origin;
    // TransformPoint brings it into the world. Without a collider the object's position serves.
    if (auto* collider = object->GetComponent<engine::BoxCollider>())
        centre = object->transform().TransformPoint(collider->center);
    const engine::Vector3 screen = camera->WorldToScreenPoint(centre);
    TapScreen({screen.x, screen.y});
    return CommandResult::Done();
}
