/*
 * Runs the same typed tests over two HTTP clients, the game backend and the pay center, to pin
 * down when a request path is held, when it is freed and who hears of it. GameBackend and
 * PayCenter are static adapters of one shape, so a test body sends, asks and waits through Client
 * alone. A Rig builds an engine whose configuration points at a loopback peer, and some tests
 * replace the Rig to play a relaunch. Callbacks append words to an Events list, which is then
 * compared in order. Tests move the engine on by RunUntil or Frame, and hold the peer's answers to
 * keep a request out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Net/Api/ApiHttpManager.h"
#include "Net/Api/HttpRequest.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/NetActivity.h"
#include "Net/PayCenter/PayCenterHttpManager.h"
#include "Net/PayCenter/PayCenterRequest.h"
#include "Net/TransportContext.h"
#include "PayCenterPeer.h"
#include "Support/RunUntil.h"
#include "Support/TempDir.h"

namespace {

using Events = std::vector<std::string>;

// How a test's request is sent, whichever client carries it.
struct Knobs {
    float delay = 0;
    // Counts attempts in total, not extra ones: with 2, a request whose first attempt times out
    // reaches the peer twice.
    int repeat = 1;
    // Game time between a timed-out attempt and the next one, so it passes by frames and not by
    // the wall clock.
    float retrySpace = 0;
    // Whether the caller tells a drop apart from the other ends with no reply.
    bool listensForDrops = false;
    // A caller whose result callback throws after noting the result.
    bool callbackThrows = false;
};

// The word is noted before the throw, so a test can still see that the result was delivered.
void NoteResult(Events& events, bool throws) {
    events.push_back("result");
    if (throws)
        throw std::runtime_error("a caller's own fault");
}

// Each end a caller hears of is noted as it happens: "result", "no answer", "dropped".
template <class Request>
void Listen(Request& request, Events& events, const Knobs& knobs) {
    // The callbacks hold a reference to events, a local of the test, while the engine lives on
    // until TearDown. A test therefore sees its requests ended, or resets the Rig, before it
    // returns.
    request.repeat = knobs.repeat;
    request.repeatSpace = knobs.retrySpace;
    request.OnNoAnswer = [&events] { events.push_back("no answer"); };
    // Left unset, a drop arrives through OnNoAnswer instead, which the dropped-request test checks
    // in its second round.
    if (knobs.listensForDrops)
        request.OnDropped = [&events] { events.push_back("dropped"); };
}

struct GameBackend {
    static constexpr const char* kPath = "charge/webview/commit";
    // 15 s becomes 0.3 s.
    static constexpr double kShortTimeOut = 0.02;
    // Goes through the engine's own context, so a timeoutScale set here belongs to that engine and
    // ends with it.
    static TransportChannel& Channel(engine::Engine& engine) {
        return TransportContext::Of(engine).gameBackend;
    }
    static bool IsPathBusy(std::string_view path) { return ApiHttpManager::IsPathBusy(path); }
    static void WhenPathFree(std::string path, std::function<void()> then) {
        ApiHttpManager::WhenPathFree(std::move(path), std::move(then));
    }
    static const TransportChannel::Paths& InFlight() { return ApiHttpManager::uniqueAPIs(); }
    static void Send(Events& events, const Knobs& knobs = {}) {
        // events is captured by reference but throws by value: knobs is often a temporary that is
        // gone by the time the answer comes.
        auto request =
            std::make_shared<HttpRequest>([&events, throws = knobs.callbackThrows](
                                              const Response&) { NoteResult(events, throws); });
        // Each Send uses the one path, so a second Send while the first is out meets a busy path
        // and is dropped.
        request->api = kPath;
        request->delayReq = knobs.delay;
        Listen(*request, events, knobs);
        request->Post();
    }
};

// Mirrors the members of GameBackend name for name; a member added to one for use in a typed test
// is needed in the other as well.
struct PayCenter {
    static constexpr const char* kPath = "client/orders/query";
    // 30 s becomes 0.3 s.
    static constexpr double kShortTimeOut = 0.01;
    static TransportChannel& Channel(engine::Engine& engine) {
        return TransportContext::Of(engine).payCenter;
    }
    static bool IsPathBusy(std::string_view path) { return PayCenterHttpManager::IsPathBusy(path); }
    static void WhenPathFree(std::string path, std::function<void()> then) {
        PayCenterHttpManager::WhenPathFree(std::move(path), std::move(then));
    }
    static const TransportChannel::Paths& InFlight() { return PayCenterHttpManager::uniqueAPIs(); }
    static void Send(Events& events, const Knobs& knobs = {}) {
        auto request = std::make_shared<PayCenterRequest>(
            [&events, throws = knobs.callbackThrows](const std::string&) {
                NoteResult(events, throws);
            });
        request->api = kPath;
        // The delay field is spelled differently in the two request types, so each Send sets it;
        // the fields Listen sets have the same names in both.
        request->delayRe = knobs.delay;
        Listen(*request, events, knobs);
        request->Post();
    }
};

// One game's engine with its configuration and both transports, sending to a peer on loopback.
struct Rig {
    engine::Engine engine;
    // The store is lent by pointer and has to outlive the engine. Settings are bound before any
    // component is added.
    Rig(const std::string& baseUrl, engine::SettingsStore& store) {
        engine::Settings::Bind(engine, &store);
        engine::GameObject* object = engine.CreateObject("FunctionDefine");
        // The object is inactive while its fields are filled, so that the configuration comes up
        // with the address and keys already in place.
        object->SetActive(false);
        auto* config = object->AddComponent<FunctionDefine>();
        config->payCenterUrl = baseUrl;
        config->authKey = "auth-key-for-core-tests";
        config->payCenterAppKey = "app-key";
        config->payCenterAppSecret = "app-secret";
        object->SetActive(true);
        engine.CreateObject("ApiHttpManager")->AddComponent<ApiHttpManager>();
        engine.CreateObject("PayCenterHttpManager")->AddComponent<PayCenterHttpManager>();
        // Gives the new objects a frame before a test sends through them.
        engine.Frame();
    }
    // Tests join this to their check on events, so they go on only when the callbacks have been
    // heard and neither channel has work left.
    bool Quiet() {
        TransportContext& context = TransportContext::Of(engine);
        return !context.gameBackend.Busy() && !context.payCenter.Busy();
    }
};

// The peer answers both clients: the game backend reads "code", the pay center "status".
constexpr const char* kAnswer = R"({"code":0,"info":"","status":1,"data":{}})";

template <class Client>
class TransportCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        peer_.Answer(200, kAnswer);
        rig_ = std::make_unique<Rig>(peer_.BaseUrl(), store_);
    }
    // Held answers are let go before the engine ends. A test may have reset the Rig itself, in
    // which case the reset here does nothing.
    void TearDown() override {
        peer_.Release();
        rig_.reset();
    }

    // Frames back to back until the condition holds; the bound is generous for loaded machines.
    bool RunUntil(const std::function<bool()>& done, double seconds = 15) {
        // The leading :: picks the shared helper; without it the name would find this member,
        // which hides the helper. False means the bound passed first, and one test counts on that.
        return ::RunUntil(rig_->engine, done, std::chrono::duration<double>(seconds));
    }
    static size_t Count(const Events& events, const std::string& what) {
        return std::count(events.begin(), events.end(), what);
    }

    // Members are destroyed from the last to the first: the engine goes before the peer it talks
    // to and the store it is bound to, and the store before the folder that holds its file.
    TempDir dir_{"net-core"};
    engine::SettingsStore store_{dir_.path() / "settings.db"};
    PayCenterPeer peer_;
    std::unique_ptr<Rig> rig_;
};

using Clients = ::testing::Types<GameBackend, PayCenter>;
class ClientNames {
  public:
    template <class T>
    static std::string GetName(int) {
        // Whatever is not GameBackend is named PayCenter, so a third type in Clients needs a
        // branch of its own to keep the names distinct.
        return std::is_same_v<T, GameBackend> ? "GameBackend" : "PayCenter";
    }
};
TYPED_TEST_SUITE(TransportCoreTest, Clients, ClientNames);

}  // namespace

TYPED_TEST(TransportCoreTest, APathIsBusyUntilItsAnswerIsReadAndItsWaitersThenGoOneAtATime) {
    using Client = TypeParam;
    bool calledAtOnce = false;
    Client::WhenPathFree(Client::kPath, [&] { calledAtOnce = true; });
    EXPECT_TRUE(calledAtOnce) << "a free path does not make its caller wait";

    Events events;
    this->peer_.HoldFirst(1);
    // The path is taken as soon as the request is posted, long before the peer has seen anything.
    Client::Send(events, {.delay = 0.5f});
    EXPECT_TRUE(Client::IsPathBusy(Client::kPath)) << "its send routine waits out the delay";
    EXPECT_TRUE(Client::InFlight().contains(Client::kPath));
    // The first waiter asks again on the path, so the second waits for that answer as well.
    Client::WhenPathFree(Client::kPath, [&] {
        events.push_back("first waiter");
        // Sending from inside the waiter takes the path again at once, which is what keeps the
        // second waiter back.
        Client::Send(events);
    });
    Client::WhenPathFree(Client::kPath, [&] { events.push_back("second waiter"); });
    ASSERT_TRUE(this->RunUntil([&] { return this->peer_.HitCount() == 1; }));
    // Extra frames give a path freed too early the chance to show itself.
    for (int i = 0; i < 20; ++i)
        this->rig_->engine.Frame();
    EXPECT_TRUE(Client::IsPathBusy(Client::kPath)) << "the answer is held";
    EXPECT_TRUE(events.empty());

    this->peer_.Release();
    // Four events come from two requests: the held answer, the first waiter, the answer to that
    // waiter's own request, then the second waiter. Were both waiters let go together, the last
    // two would change places.
    ASSERT_TRUE(this->RunUntil([&] { return events.size() == 4 && this->rig_->Quiet(); }));
    EXPECT_EQ(events, (Events{"result", "first waiter", "result", "second waiter"}));
    EXPECT_EQ(this->peer_.HitCount(), 2u);
    EXPECT_FALSE(Client::IsPathBusy(Client::kPath));
    EXPECT_TRUE(Client::InFlight().empty());
}

TYPED_TEST(TransportCoreTest, ARetryHoldsThePathUntilItsLastAttemptHasEnded) {
    using Client = TypeParam;
    Client::Channel(this->rig_->engine).timeoutScale = Client::kShortTimeOut;
    // Only the first answer is held, so the second attempt gets its reply straight away.
    this->peer_.HoldFirst(1);
    Events events;
    // The first attempt times out; the second, a second of game time later, is answered.
    Client::Send(events, {.repeat = 2, .retrySpace = 1.0f});
    size_t hitsWhenFree = 0;
    Client::WhenPathFree(Client::kPath, [&] {
        // Noted inside the waiter, since a count read after the run could not tell whether the
        // retry came before or after the path was freed.
        hitsWhenFree = this->peer_.HitCount();
        events.push_back("free");
    });
    // From the first hit to the second the attempt is out, then its retry waits: busy all along.
    int framesBetween = 0, busyFrames = 0;
    ASSERT_TRUE(this->RunUntil([&] {
        // The condition doubles as a probe: on each poll with exactly one hit it samples whether
        // the path is busy, and the two counters must agree at the end.
        if (this->peer_.HitCount() == 1) {
            ++framesBetween;
            busyFrames += Client::IsPathBusy(Client::kPath) ? 1 : 0;
        }
        return !events.empty() && events.back() == "free";
    }));
    // Frames run back to back, so the wait is measured in frames and not in real time. The count
    // also takes in those of the shortened time-out.
    EXPECT_GE(framesBetween, 60) << "the retry waits a second of game time";
    EXPECT_EQ(busyFrames, framesBetween);
    EXPECT_EQ(hitsWhenFree, 2u) << "the waiter ran before the retry had gone out";
    // The game backend notes the timed-out attempt and then the answer, 2 in all; the pay center
    // notes the answer alone.
    const size_t results = std::is_same_v<Client, GameBackend> ? 2u : 1u;
    EXPECT_EQ(this->Count(events, "result"), results)
        << "the game backend reports its time-out, the pay center does not";
    EXPECT_EQ(this->Count(events, "no answer"), 0u);
}

TYPED_TEST(TransportCoreTest, ADroppedRequestIsToldApartWhenItsCallerAsks) {
    using Client = TypeParam;
    struct Case {
        bool listensForDrops;
        Events heard;
    };
    for (const Case& c : {Case{true, {"dropped"}}, Case{false, {"no answer"}}}) {
        Events first, second;
        Client::Send(first);
        Client::Send(second, {.listensForDrops = c.listensForDrops});
        // Checked before any frame has run, so the drop has to be told from within Send.
        EXPECT_EQ(second, c.heard) << "at once, without a callback";
        ASSERT_TRUE(this->RunUntil([&] { return !first.empty() && this->rig_->Quiet(); }));
        EXPECT_EQ(first, (Events{"result"}));
        // Asked again once the first request has ended, to show that the drop is not told a second
        // time.
        EXPECT_EQ(second, c.heard);
    }
    // Two rounds with one hit each: the dropped sends never reached the peer.
    EXPECT_EQ(this->peer_.HitCount(), 2u);
}

TYPED_TEST(TransportCoreTest, ARoutineStoppedWithItsHostFreesThePathForItsWaiters) {
    using Client = TypeParam;
    Events events;
    // The long delay keeps the request unsent, so its routine is certain to be waiting when the
    // host stops.
    Client::Send(events, {.delay = 5.0f});
    bool freed = false;
    Client::WhenPathFree(Client::kPath, [&] { freed = true; });
    ASSERT_TRUE(Client::IsPathBusy(Client::kPath));
    // Both transports' objects go inactive: their routines stop with nothing sent.
    for (const char* name : {"ApiHttpManager", "PayCenterHttpManager"})
        this->rig_->engine.Find(name)->SetActive(false);
    EXPECT_FALSE(Client::IsPathBusy(Client::kPath));
    EXPECT_TRUE(this->rig_->Quiet());
    // The path is free at once, but the waiter is looked for only after a frame.
    this->rig_->engine.Frame();
    EXPECT_TRUE(freed) << "a path freed outside an answer still reaches its waiters";
    EXPECT_EQ(this->peer_.HitCount(), 0u);
    // The stopped request ends unheard, with neither a result nor a "no answer".
    EXPECT_TRUE(events.empty());
}

TYPED_TEST(TransportCoreTest, ACallbackThatThrowsStillLetsTheNextCallerHaveThePath) {
    using Client = TypeParam;
    // Capturing starts before the send, so that the error logged for the throwing callback is
    // caught.
    engine::Log::Capture log;
    Events events;
    Client::Send(events, {.callbackThrows = true});
    Client::WhenPathFree(Client::kPath, [&] { events.push_back("free"); });
    ASSERT_TRUE(this->RunUntil([&] { return events.size() == 2 && this->rig_->Quiet(); }));
    EXPECT_EQ(events, (Events{"result", "free"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "a caller's own fault"));
}

TYPED_TEST(TransportCoreTest, ARelaunchStartsWithNothingUnderWayAndItsOwnAddress) {
    using Client = TypeParam;
    Events events;
    this->peer_.HoldFirst(1);
    Client::Send(events);
    ASSERT_TRUE(this->RunUntil([&] { return this->peer_.HitCount() == 1; }));
    // The token is moved into the waiter's closure, which becomes its sole owner. The weak pointer
    // then expires exactly when that closure is destroyed; a copy kept here would hide a leaked
    // waiter.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> waiterAlive = token;
    bool waiterRan = false;
    Client::WhenPathFree(Client::kPath,
                         [&waiterRan, token = std::move(token)] { waiterRan = true; });
    // The game ends with the answer still out, as a quit or a relaunch does.
    this->rig_.reset();
    EXPECT_TRUE(waiterAlive.expired()) << "the waiter dies with its engine";

    PayCenterPeer next;
    next.Answer(200, kAnswer);
    this->rig_ = std::make_unique<Rig>(next.BaseUrl(), this->store_);
    EXPECT_FALSE(NetActivity::Of(this->rig_->engine).Busy());
    EXPECT_FALSE(Client::IsPathBusy(Client::kPath));
    EXPECT_TRUE(Client::InFlight().empty());
    Client::Send(events);
    // One event in total: the first game's request was still out when its engine ended and must
    // add nothing to the same list.
    ASSERT_TRUE(this->RunUntil([&] { return events.size() == 1 && this->rig_->Quiet(); }));
    EXPECT_EQ(events, (Events{"result"}));
    EXPECT_EQ(next.HitCount(), 1u) << "the new game sends to its own address";
    EXPECT_FALSE(waiterRan);
    // The engine ends here because next, the peer it sends to, is a local that goes before
    // TearDown runs.
    this->rig_.reset();
}

// A test shortens the time-outs of its own game: the next game in the process, as a relaunch
// or the next test starts it, waits the full time again.
TYPED_TEST(TransportCoreTest, AShortenedTimeOutEndsWithItsEngine) {
    using Client = TypeParam;
    Client::Channel(this->rig_->engine).timeoutScale = Client::kShortTimeOut;  // 0.3 s
    Events events;
    this->peer_.HoldFirst(1);
    Client::Send(events);
    // The 10 s bound is below both full time-outs, 15 s and 30 s, so only the shortened one can
    // satisfy it. The event's kind is left open, as the two clients report a time-out differently.
    ASSERT_TRUE(this->RunUntil([&] { return !events.empty() && this->rig_->Quiet(); }, 10));
    EXPECT_EQ(this->peer_.HitCount(), 1u);
    this->rig_.reset();

    PayCenterPeer next;
    next.Answer(200, kAnswer);
    next.HoldFirst(1);
    this->rig_ = std::make_unique<Rig>(next.BaseUrl(), this->store_);
    events.clear();
    Client::Send(events);
    // Three of the first game's time-outs go by with the answer held, and the request is out.
    EXPECT_FALSE(
        this->RunUntil([&] { return !events.empty() || !Client::IsPathBusy(Client::kPath); }, 1.0));
    next.Release();
    ASSERT_TRUE(this->RunUntil([&] { return !events.empty() && this->rig_->Quiet(); }));
    EXPECT_EQ(events, (Events{"result"}));
    EXPECT_EQ(next.HitCount(), 1u);
    this->rig_.reset();
}

// Two engines at once: what one has under way is not what the other's settle waits on.
TYPED_TEST(TransportCoreTest, AnotherEngineDoesNotWaitOnThisOnesRequests) {
    using Client = TypeParam;
    Events events;
    this->peer_.HoldFirst(1);
    Client::Send(events);
    ASSERT_TRUE(this->RunUntil([&] { return this->peer_.HitCount() == 1; }));
    NetActivity& busy = NetActivity::Of(this->rig_->engine);
    const std::vector<std::string> names = busy.BusyNames();
    ASSERT_EQ(names.size(), 1u);
    {
        // The inner scope makes the second engine come and go while the first one's request is
        // still out; the checks after it show that its end disturbs nothing either.
        engine::Engine other;
        TransportContext& otherTransports = TransportContext::Of(other);
        EXPECT_FALSE(NetActivity::Of(other).Busy());
        // Asked through the other engine's context, because Client::IsPathBusy takes no engine.
        // Both channels are asked, whichever client is under test.
        EXPECT_FALSE(otherTransports.gameBackend.IsPathBusy(Client::kPath));
        EXPECT_FALSE(otherTransports.payCenter.IsPathBusy(Client::kPath));
        EXPECT_EQ(busy.BusyNames(), names) << "nor does the other engine's coming end it";
    }
    EXPECT_TRUE(Client::IsPathBusy(Client::kPath));
    this->peer_.Release();
    ASSERT_TRUE(this->RunUntil([&] { return events.size() == 1 && this->rig_->Quiet(); }));
    EXPECT_EQ(events, (Events{"result"}));
    EXPECT_FALSE(busy.Busy());
}

// The ends that bring a caller no reply, each told once and never as a result.
TEST(TransportNoAnswerTest, EveryEndWithoutAReplyIsToldOnce) {
    struct Case {
        const char* name;
        bool payCenter;
        int status;
        const char* body;
        bool timesOut;
        Events heard;
    };
    // With two attempts that both time out, the game backend notes a result for each, while the
    // pay center is silent on the first and says "no answer" once at the end.
    const Case cases[] = {
        {"game backend, a swallowed code", false, 200, R"({"code":1129})", false, {"no answer"}},
        {"game backend, no answer", false, 200, kAnswer, true, {"result", "result"}},
        {"pay center, no answer", true, 200, kAnswer, true, {"no answer"}},
        {"pay center, a failure status", true, 500, "down", false, {"result"}},
    };
    engine::Log::SetEcho(false);
    TempDir dir("net-core");
    engine::SettingsStore store(dir.path() / "settings.db");
    for (const Case& c : cases) {
        PayCenterPeer peer;
        peer.Answer(c.status, c.body);
        if (c.timesOut)
            peer.HoldFirst(2);
        Rig rig(peer.BaseUrl(), store);
        GameBackend::Channel(rig.engine).timeoutScale = GameBackend::kShortTimeOut;
        PayCenter::Channel(rig.engine).timeoutScale = PayCenter::kShortTimeOut;
        Events events;
        const Knobs knobs{.repeat = 2, .listensForDrops = true};
        c.payCenter ? PayCenter::Send(events, knobs) : GameBackend::Send(events, knobs);
        // The outcome is not checked here: if the bound passes, the comparisons below fail and
        // name the case.
        RunUntil(
            rig.engine, [&] { return events.size() >= c.heard.size() && rig.Quiet(); },
            std::chrono::seconds(15));
        // Waiting stops at the expected number of events, so these frames let a surplus one turn
        // up before the lists are compared.
        for (int i = 0; i < 30; ++i)
            rig.engine.Frame();
        EXPECT_EQ(events, c.heard) << c.name;
        // A reply ends the request even when it carries a swallowed code or a failure status:
        // despite repeat = 2 there is one hit, and only time-outs lead to a second.
        EXPECT_EQ(peer.HitCount(), c.timesOut ? 2u : 1u) << c.name;
        peer.Release();
    }
}
