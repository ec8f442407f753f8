#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Journal/ServiceAnswer.h"
#include "Engine/Core/Engine.h"
#include "Engine/Settings/Settings.h"
#include "Engine/Settings/SettingsStore.h"
#include "Net/Api/HttpRespCode.h"
#include "Net/Api/ResponseParser.h"
#include "Support/ScratchFolder.h"

using engine::Settings;

namespace {

namespace fs = std::filesystem;
constexpr int64_t kStart = 1'800'000'000;

Commodity Pack(int id, int coins) {
    Commodity pack;
    pack.id = id;
    pack.posision = coins;
    return pack;
}

// An order its service has named (the reference the journal asks with).
PendingOrder Order(const std::string& appOrderId, const std::string& path, int coins = 1000) {
    PendingOrder order;
    order.app_order_id = appOrderId;
    order.path = path;
    order.pack = Pack(3, coins);
    (path == order_path::kPayCenter ? order.order_no : order.order_id) = "S-" + appOrderId;
    return order;
}

std::string OnDisk(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    std::string value = "<none>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// A journal on a real store; its creditor adds the pack's coins to "Coins" as the game does.
class PendingOrderJournalTest : public ScratchFolderTest<> {
  protected:
    PendingOrderJournalTest() : ScratchFolderTest("order-journal") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        file_ = folder_ / "settings.db";
        OpenStore();
    }
    void TearDown() override {
        Settings::Bind(nullptr);
        store_.reset();
        ScratchFolderTest::TearDown();
    }
    void OpenStore() {
        Settings::Bind(nullptr);
        store_.reset();
        store_ = std::make_unique<engine::SettingsStore>(file_);
        Settings::Bind(store_.get());
        journal_ = std::make_unique<PendingOrderJournal>();
        Wire(*journal_);
    }
    // The test's clock, creditor and notices, and the confirmers it collects asks through.
    void Wire(PendingOrderJournal& journal) {
        journal.SetClock([this] { return now_; });
        journal.SetCreditor([this](const Commodity& pack) {
            ++credits_;
            Settings::SetInt("Coins", Settings::GetInt("Coins", 170) + pack.posision);
        });
        journal.SetNotifier([this](const std::string& text) { notices_.push_back(text); });
        for (const std::string& path : collected_)
            journal.SetConfirmer(path,
                                 [this](const PendingOrder& order, PendingOrderJournal::Reply r) {
                                     asked_.push_back(order.ref);
                                     replies_.push_back(std::move(r));
                                 });
    }
    // Confirmations answer through the reply kept here, so a test decides when and what.
    void CollectAsks(const std::string& path) {
        collected_.push_back(path);
        Wire(*journal_);
    }
    // A new launch of the game, with a journal of its own: the orders written so far were left
    // by the one before, whose purchase flows no longer look after them.
    void NewLaunch() {
        journal_ = std::make_unique<PendingOrderJournal>();
        Wire(*journal_);
    }
    std::string StateOf(const std::string& ref) {
        auto order = journal_->Find(ref);
        return order ? order->state : "<missing>";
    }

    // The engine the store is bound to; the journal itself needs no scene.
    engine::Engine engine_;
    fs::path file_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<PendingOrderJournal> journal_;
    int64_t now_ = kStart;
    int credits_ = 0;
    std::vector<std::string> notices_;
    std::vector<std::string> asked_;
    std::vector<PendingOrderJournal::Reply> replies_;
    std::vector<std::string> collected_;
};

// Open returns only once the row is committed: a game killed the moment after must still find
// the order. The writer commits on a thread of its own, so one look could pass by luck; a look
// after each of many orders cannot.
TEST_F(PendingOrderJournalTest, AnOrderIsOnDiskBeforeItsCheckoutOpens) {
    for (int i = 1; i <= 20; ++i) {
        const std::string ref = "B-" + std::to_string(i);
        const auto commits = store_->CommitCount();
        journal_->Open(Order(ref, order_path::kPayCenter));
        ASSERT_GT(store_->CommitCount(), commits) << ref << " was not committed yet";
        const std::string row =
            OnDisk(file_, "SELECT value FROM records WHERE key = 'order/" + ref + "'");
        ASSERT_NE(row.find("\"state\":\"created\""), std::string::npos) << ref << ": " << row;
        ASSERT_NE(row.find("\"path\":\"paycenter\""), std::string::npos) << row;
    }
    journal_->Open(Order("A-1", order_path::kPayCenter));
    journal_->Update("A-1", order_state::kCheckout, "ID-9", "NO-7");
    auto order = journal_->Find("A-1");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->order_id, "ID-9");
    EXPECT_EQ(order->order_no, "NO-7");
    EXPECT_EQ(order->created_at, kStart);
}

// Every path that hears "paid" calls Credit; only the first adds coins, across restarts too.
TEST_F(PendingOrderJournalTest, APackIsCreditedOncePerOrderWhoeverReportsIt) {
    journal_->Open(Order("A-1", order_path::kGameBackend, 1000));
    EXPECT_TRUE(journal_->Credit("A-1"));
    EXPECT_FALSE(journal_->Credit("A-1"));
    EXPECT_FALSE(journal_->Credit("never-opened"));
    OpenStore();
    EXPECT_FALSE(journal_->Credit("A-1"));
    journal_->Update("A-1", order_state::kConfirming);
    journal_->Close("A-1", order_state::kFailed);
    EXPECT_EQ(StateOf("A-1"), order_state::kCredited);
    EXPECT_EQ(credits_, 1);
    EXPECT_EQ(Settings::GetInt("Coins"), 1170);
}

TEST_F(PendingOrderJournalTest, TheCreditAndItsMarkAreCommittedAtOnceAndOutliveARestartedGame) {
    journal_->Open(Order("A-1", order_path::kGameBackend, 500));
    journal_->Credit("A-1");
    store_->Flush();  // no EndFrame: the credit itself asked for the commit
    EXPECT_EQ(OnDisk(file_, "SELECT value FROM settings WHERE key = 'Coins'"), "670");
    EXPECT_NE(OnDisk(file_, "SELECT value FROM records").find("credited"), std::string::npos);
    Settings::DeleteAll();
    store_->EndFrame();
    OpenStore();
    EXPECT_FALSE(store_->HasKey("Coins"));
    ASSERT_EQ(journal_->Orders().size(), 1u);
    EXPECT_EQ(journal_->Orders()[0].state, order_state::kCredited);
}

struct AnswerCase {
    ConfirmAnswer answer;
    const char* state;
    int credits;
};

TEST_F(PendingOrderJournalTest, AReconfirmedOrderFollowsItsServicesAnswer) {
    const std::vector<AnswerCase> cases = {
        {ConfirmAnswer::Paid, order_state::kCredited, 1},
        {ConfirmAnswer::Failed, order_state::kFailed, 0},
        {ConfirmAnswer::Cancelled, order_state::kCancelled, 0},
        {ConfirmAnswer::StillPaying, order_state::kConfirming, 0},
        {ConfirmAnswer::Unreachable, order_state::kConfirming, 0},
    };
    CollectAsks(order_path::kPayCenter);
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string ref = "R-" + std::to_string(i);
        journal_->Open(Order(ref, order_path::kPayCenter, 250));
        journal_->Update(ref, order_state::kConfirming);
    }
    NewLaunch();
    journal_->Reconfirm();
    // One question at a time on the path; each answer lets the next one go.
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(replies_.size(), i + 1);
        replies_[i](cases[std::stoul(asked_[i].substr(2))].answer);
        journal_->Tick();
    }
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(StateOf("R-" + std::to_string(i)), cases[i].state) << i;
    EXPECT_EQ(credits_, 1);
    EXPECT_EQ(notices_, std::vector<std::string>{"Purchase completed: 250 coins added"});
}

TEST_F(PendingOrderJournalTest, AnOrderIsNotAskedAgainWhileItsAnswerIsOutstanding) {
    CollectAsks(order_path::kGameBackend);
    journal_->Open(Order("A-1", order_path::kGameBackend));
    NewLaunch();
    journal_->Reconfirm();
    now_ += 1;
    journal_->Tick();
    journal_->Reconfirm();
    EXPECT_EQ(asked_.size(), 1u);
    NewLaunch();  // the question went with the old engine
    journal_->Reconfirm();
    EXPECT_EQ(asked_.size(), 2u);
    // The flow's own end detection got there first; neither the reply to the run that is gone
    // nor the late one of this run may credit again.
    EXPECT_TRUE(journal_->Credit("A-1"));
    replies_[0](ConfirmAnswer::Paid);
    replies_[1](ConfirmAnswer::Paid);
    EXPECT_EQ(credits_, 1);
    EXPECT_TRUE(notices_.empty());
}

// Each engine has a journal of its own. While two live, a question one has out keeps neither
// the other's wiring nor its pace; once the first is gone (a relaunch in the same process), its
// question goes with it and a reply that comes later changes nothing.
TEST_F(PendingOrderJournalTest, EachEngineAsksThroughItsOwnJournal) {
    journal_->Open(Order("A-1", order_path::kPayCenter, 300));
    collected_.push_back(order_path::kPayCenter);
    // Each engine reads the one data folder's store, as every launch of the game does.
    auto first = std::make_unique<engine::Engine>();
    Settings::Bind(*first, store_.get());
    PendingOrderJournal& firstJournal = PendingOrderJournal::Of(*first);
    Wire(firstJournal);
    firstJournal.Reconfirm();
    ASSERT_EQ(asked_, std::vector<std::string>{"A-1"});
    {
        engine::Engine other;
        Settings::Bind(other, store_.get());
        PendingOrderJournal& otherJournal = PendingOrderJournal::Of(other);
        EXPECT_NE(&otherJournal, &firstJournal);
        EXPECT_EQ(&PendingOrderJournal::Instance(), &otherJournal)
            << "the newest engine is current";
        otherJournal.Reconfirm();
        EXPECT_EQ(asked_.size(), 1u) << "the other engine's journal has no confirmer";
        Wire(otherJournal);
        otherJournal.Reconfirm();
        EXPECT_EQ(asked_.size(), 2u) << "nor the first one's question out";
    }
    EXPECT_EQ(&PendingOrderJournal::Instance(), &firstJournal);
    first.reset();

    auto second = std::make_unique<engine::Engine>();
    Settings::Bind(*second, store_.get());
    PendingOrderJournal& secondJournal = PendingOrderJournal::Of(*second);
    Wire(secondJournal);
    secondJournal.Reconfirm();
    ASSERT_EQ(asked_.size(), 3u) << "asked again: the relaunch has no question out";
    replies_[0](ConfirmAnswer::Paid);
    replies_[1](ConfirmAnswer::Paid);
    EXPECT_EQ(credits_, 0) << "the replies to the engines that are gone";
    EXPECT_EQ(StateOf("A-1"), order_state::kCreated);
    replies_[2](ConfirmAnswer::Paid);
    EXPECT_EQ(credits_, 1);
    EXPECT_EQ(StateOf("A-1"), order_state::kCredited);
}

// The owner's own request of an order (a launch, the player's confirmation) is its question:
// the journal adds none while it is out, however long it takes.
TEST_F(PendingOrderJournalTest, AnOrderWhoseOwnerHasARequestOutIsLeftToThatAnswer) {
    CollectAsks(order_path::kPayCenter);
    bool busy = true;
    journal_->SetBusy([&busy](const std::string& ref) { return busy && ref == "A-1"; });
    journal_->Open(Order("A-1", order_path::kPayCenter));
    journal_->Reconfirm();
    now_ += 3600;
    journal_->Tick();
    EXPECT_TRUE(asked_.empty());
    busy = false;
    now_ += 1;
    journal_->Tick();
    EXPECT_EQ(asked_, std::vector<std::string>{"A-1"});
}

// After a restart every open order is due at once. Asked all together, all but one would meet
// a path in flight; asked oldest first, abandoned pages would keep a fresh payment waiting. The
// paths are independent of each other.
TEST_F(PendingOrderJournalTest, OpenOrdersAreAskedOneAtATimePerPathMostLikelyPaidFirst) {
    CollectAsks(order_path::kPayCenter);
    CollectAsks(order_path::kGameBackend);
    journal_->Open(Order("abandoned", order_path::kPayCenter));
    journal_->Update("abandoned", order_state::kCheckout);
    now_ += 10;
    journal_->Open(Order("paid-old", order_path::kPayCenter));
    journal_->Update("paid-old", order_state::kConfirming);
    now_ += 10;
    journal_->Open(Order("page-new", order_path::kPayCenter));
    journal_->Update("page-new", order_state::kCheckout);
    now_ += 10;
    journal_->Open(Order("paid-new", order_path::kPayCenter));
    journal_->Update("paid-new", order_state::kConfirming);
    journal_->Open(Order("game-1", order_path::kGameBackend));
    NewLaunch();
    journal_->Reconfirm();
    ASSERT_EQ(asked_.size(), 2u) << "one question on each path";
    for (size_t answered = 0; answered < 4; ++answered) {
        ASSERT_EQ(asked_.size(), answered + 2);
        replies_[answered == 0 ? 0 : answered + 1](ConfirmAnswer::StillPaying);
        journal_->Tick();
    }
    const std::vector<std::string> payCenterOrder = {asked_[0], asked_[2], asked_[3], asked_[4]};
    EXPECT_EQ(payCenterOrder,
              (std::vector<std::string>{"paid-new", "paid-old", "page-new", "abandoned"}));
    EXPECT_EQ(asked_[1], "game-1");
}

// An exchange that ended without an answer says nothing of the service: asked again soon and
// never counted as unreachable, so its pause does not grow.
TEST_F(PendingOrderJournalTest, AQuestionThatGotNoAnswerIsAskedAgainSoonWithoutBackingOff) {
    CollectAsks(order_path::kGameBackend);
    journal_->Open(Order("A-1", order_path::kGameBackend, 400));
    NewLaunch();
    journal_->Reconfirm();
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(asked_.size(), size_t(i + 1));
        replies_.back()(ConfirmAnswer::NoAnswer);
        now_ += PendingOrderJournal::kFirstRetrySeconds - 1;
        journal_->Tick();
        EXPECT_EQ(asked_.size(), size_t(i + 1));
        now_ += 1;
        journal_->Tick();
    }
    EXPECT_EQ(journal_->Find("A-1")->attempts, 0);
    replies_.back()(ConfirmAnswer::Paid);
    EXPECT_EQ(credits_, 1);
    EXPECT_EQ(notices_, std::vector<std::string>{"Purchase completed: 400 coins added"});
}

// A launch killed or never answered leaves a record the service cannot be asked about (no
// order number): the player is given its reference once a run, and it is never asked about.
TEST_F(PendingOrderJournalTest, ALaunchThatGotNoAnswerIsNamedToThePlayerOnceARun) {
    CollectAsks(order_path::kPayCenter);
    PendingOrder launched = Order("card-1", order_path::kPayCenter);
    launched.order_no.clear();
    launched.state = order_state::kLaunched;
    journal_->Open(launched);
    EXPECT_EQ(StateOf("card-1"), order_state::kLaunched) << "written before the launch leaves";
    NewLaunch();
    journal_->Reconfirm();
    now_ += 20;
    journal_->Tick();
    journal_->Reconfirm();
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(StateOf("card-1"), order_state::kUnanswered);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("card-1"), std::string::npos) << notices_[0];
    NewLaunch();
    journal_->Reconfirm();
    EXPECT_EQ(notices_.size(), 2u) << "named again in the next run";
}

// Early in a start nothing may listen for charges yet: the paid answer must not mark the order
// credited without the coins. The order is asked again as soon as the board listens (an answer
// can come back before the first frame has started the board), not seconds later.
TEST_F(PendingOrderJournalTest, APaidAnswerBeforeTheBoardListensIsAskedAgainOnceItListens) {
    CollectAsks(order_path::kPayCenter);
    journal_->Open(Order("A-1", order_path::kPayCenter, 700));
    NewLaunch();
    journal_->SetCreditor(nullptr);
    journal_->Reconfirm();
    ASSERT_EQ(replies_.size(), 1u);
    replies_[0](ConfirmAnswer::Paid);
    EXPECT_NE(StateOf("A-1"), order_state::kCredited);
    EXPECT_EQ(Settings::GetInt("Coins", 170), 170);
    now_ += 1;
    journal_->Tick();
    EXPECT_EQ(replies_.size(), 1u) << "asked again while still nobody could take the pack";
    journal_->SetCreditor([this](const Commodity& pack) {
        ++credits_;
        Settings::SetInt("Coins", Settings::GetInt("Coins", 170) + pack.posision);
    });
    journal_->Tick();
    ASSERT_EQ(replies_.size(), 2u) << "not asked in the first frame the board listens";
    replies_[1](ConfirmAnswer::Paid);
    EXPECT_EQ(StateOf("A-1"), order_state::kCredited);
    EXPECT_EQ(Settings::GetInt("Coins", 170), 870);
    EXPECT_EQ(credits_, 1);
}

// Unreachable services are asked again after 5 s, doubling up to 10 minutes; an order still
// being paid is asked again after a short while.
TEST_F(PendingOrderJournalTest, RetriesWaitLongerEachTimeTheServiceCannotBeReached) {
    const std::vector<std::pair<int, int64_t>> pauses = {{1, 5},   {2, 10},  {3, 20},  {4, 40},
                                                         {7, 320}, {8, 600}, {9, 600}, {40, 600}};
    for (const auto& [attempts, pause] : pauses)
        EXPECT_EQ(PendingOrderJournal::RetryPause(attempts), pause) << attempts;

    CollectAsks(order_path::kPayCenter);
    journal_->Open(Order("A-1", order_path::kPayCenter));
    NewLaunch();
    journal_->Reconfirm();
    std::vector<int64_t> askedAfter;
    int64_t lastAsk = now_;
    for (int second = 1; second <= 100 && replies_.size() < 5; ++second) {
        const size_t before = replies_.size();
        replies_.back()(ConfirmAnswer::Unreachable);
        while (replies_.size() == before && now_ - lastAsk < 10000) {
            now_ += 1;
            journal_->Tick();
        }
        askedAfter.push_back(now_ - lastAsk);
        lastAsk = now_;
    }
    EXPECT_EQ(askedAfter, (std::vector<int64_t>{5, 10, 20, 40}));
    EXPECT_EQ(journal_->Find("A-1")->attempts, 4);

    replies_.back()(ConfirmAnswer::StillPaying);
    now_ += PendingOrderJournal::kStillPayingSeconds - 1;
    journal_->Tick();
    EXPECT_EQ(replies_.size(), 5u);
    now_ += 1;
    journal_->Tick();
    EXPECT_EQ(replies_.size(), 6u);
}

TEST_F(PendingOrderJournalTest, AnOrderOpenForMoreThanAWeekIsClosedAsFailedUnasked) {
    CollectAsks(order_path::kGameBackend);
    journal_->Open(Order("old", order_path::kGameBackend));
    now_ += PendingOrderJournal::kGiveUpSeconds + 1;
    journal_->Open(Order("new", order_path::kGameBackend));
    NewLaunch();
    journal_->Reconfirm();
    EXPECT_EQ(asked_, std::vector<std::string>{"new"});
    EXPECT_EQ(StateOf("old"), order_state::kFailed);
}

// Records written before the end address was kept must still read; the address the checkout
// reported is kept through later updates that do not name one.
TEST_F(PendingOrderJournalTest, TheEndAddressIsKeptAndOldRecordsWithoutItStillRead) {
    Settings::SetRecord("order/old-1",
                        R"({"ref":"old-1","path":"game","order_id":"paypal_17","order_no":"",)"
                        R"("app_order_id":"","pack":{"id":2,"posision":1000},)"
                        R"("state":"confirming","created_at":1800000000,"attempts":2})");
    std::vector<PendingOrder> seen;
    journal_->SetConfirmer(
        order_path::kGameBackend,
        [&seen](const PendingOrder& order, PendingOrderJournal::Reply) { seen.push_back(order); });
    journal_->Reconfirm();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].order_id, "paypal_17");
    EXPECT_EQ(seen[0].attempts, 2);
    EXPECT_EQ(seen[0].end_url, "");

    journal_->Open(Order("A-1", order_path::kGameBackend));
    journal_->Update("A-1", order_state::kConfirming, "", "", "http://127.0.0.1/done?order=A-1");
    journal_->Update("A-1", order_state::kConfirming);
    OpenStore();
    EXPECT_EQ(journal_->Find("A-1")->end_url, "http://127.0.0.1/done?order=A-1");
}

TEST_F(PendingOrderJournalTest, AnUnreadableEntryIsSkippedAndOtherRecordsAreNoOrders) {
    journal_->Open(Order("A-1", order_path::kGameBackend));
    Settings::SetRecord("order/broken", "{not json");
    Settings::SetRecord("elsewhere/x", "{}");
    const auto orders = journal_->Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].ref, "A-1");
    EXPECT_FALSE(journal_->Credit("broken"));
}

}  // namespace

namespace {

// The checkout knows an order by the service's reference; a payment of an order the journal
// never saw is recorded so its duplicate is refused as well.
TEST_F(PendingOrderJournalTest, AFlowCreditsByAnyReferenceOfTheOrder) {
    PendingOrder order = Order("app-1", order_path::kPayCenter, 300);
    order.order_no = "NO-55";
    journal_->Open(order);
    EXPECT_TRUE(journal_->CreditPaid("NO-55", order_path::kPayCenter, Pack(3, 300)));
    EXPECT_FALSE(journal_->CreditPaid("app-1", order_path::kPayCenter, Pack(3, 300)));
    EXPECT_EQ(StateOf("app-1"), order_state::kCredited);

    EXPECT_TRUE(journal_->CreditPaid("unseen-7", order_path::kGameBackend, Pack(4, 50)));
    EXPECT_FALSE(journal_->CreditPaid("unseen-7", order_path::kGameBackend, Pack(4, 50)));
    EXPECT_EQ(credits_, 2);
    EXPECT_EQ(Settings::GetInt("Coins"), 520);
}

TEST(ServiceAnswer, TheOrderQueryIsReadOneWay) {
    const std::vector<std::pair<std::string, ConfirmAnswer>> cases = {
        {R"({"status":1,"data":{"status":3}})", ConfirmAnswer::Paid},
        {R"({"status":1,"data":{"status":2}})", ConfirmAnswer::Failed},
        // A refund under way or done is never a payment.
        {R"({"status":1,"data":{"status":4}})", ConfirmAnswer::Failed},
        {R"({"status":1,"data":{"status":5}})", ConfirmAnswer::Failed},
        {R"({"status":1,"data":{"status":9}})", ConfirmAnswer::Cancelled},
        {R"({"status":1,"data":{"status":7}})", ConfirmAnswer::StillPaying},
        {R"({"status":1,"data":{"status":0}})", ConfirmAnswer::StillPaying},
        {R"({"status":1,"data":{"status":1}})", ConfirmAnswer::StillPaying},
        {R"({"status":0,"error":{"error_code":-1,"error_msg":"timeout"}})",
         ConfirmAnswer::Unreachable},
        {"<html>bad gateway</html>", ConfirmAnswer::Unreachable},
    };
    for (const auto& [text, answer] : cases)
        EXPECT_EQ(service_answer::FromQuery(text).verdict, answer) << text;
}

}  // namespace

namespace {

// The commit's reply as the transport's parse step hands it over: the path's record, or the
// failure envelope it made of a text that does not read as one.
ConfirmAnswer ReadCommit(const std::string& text) {
    return service_answer::FromCommit(*ResponseParser::ToObjectEx("charge/webview/commit", text))
        .verdict;
}

TEST(ServiceAnswer, TheWebviewCommitIsReadOneWay) {
    const std::vector<std::pair<std::string, ConfirmAnswer>> cases = {
        {R"({"code":0,"data":{"step":"complete","status":3,"order_id":"p_1"}})",
         ConfirmAnswer::Paid},
        {R"({"code":0,"data":{"status":2,"error":"declined"}})", ConfirmAnswer::Failed},
        {R"({"code":0,"data":{"status":5}})", ConfirmAnswer::Failed},
        {R"({"code":0,"data":{"status":9}})", ConfirmAnswer::Cancelled},
        {R"({"code":0,"data":{"step":"webview","status":1,"error":"the order is not paid"}})",
         ConfirmAnswer::StillPaying},
        {R"({"code":0,"data":{"status":0}})", ConfirmAnswer::StillPaying},
        {R"({"code":0,"data":{"status":4}})", ConfirmAnswer::Failed},
        {R"({"code":0})", ConfirmAnswer::StillPaying},
        // What the backend says of an order it does not know is its common error, which it also
        // gives for a clock out of step: asked again, never given up on.
        {R"({"code":20001,"error":"unknown order 'p_1'"})", ConfirmAnswer::Unreachable},
        {R"({"code":1000,"data":{"status":3}})", ConfirmAnswer::Unreachable},
        {R"({"code":0,"data":{"status":"3"}})", ConfirmAnswer::Unreachable},
        {"<html>bad gateway</html>", ConfirmAnswer::Unreachable},
    };
    for (const auto& [text, answer] : cases)
        EXPECT_EQ(ReadCommit(text), answer) << text;
    // A time-out is no answer at all; an HTTP error is the service's.
    EXPECT_EQ(service_answer::FromCommit(Response(HttpRespCode::TimedOut, "timed out")).verdict,
              ConfirmAnswer::NoAnswer);
    EXPECT_EQ(service_answer::FromCommit(Response(HttpRespCode::HttpClientError, "500")).verdict,
              ConfirmAnswer::Unreachable);
    EXPECT_EQ(service_answer::FromCommit(Response()).verdict, ConfirmAnswer::Unreachable);
    // The service's words for a refusal travel with the answer.
    EXPECT_EQ(service_answer::FromCommit(
                  *ResponseParser::ToObjectEx("charge/webview/commit",
                                              R"({"code":0,"data":{"status":2,"error":"no"}})"))
                  .reason,
              "no");
}

}  // namespace
