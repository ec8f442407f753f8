#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Crypto/SecureRandom.h"
#include "Engine/Crypto/Zlib.h"
#include "SecretsProcesses.h"
#include "SecretsScanner.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The test cards, each with a CVC of its own. The CVCs have four digits (the form and the pay
// center take three or four) and are matched as tokens of their own (see Needle::wholeToken), so
// a timestamp, a port, a digest or Base64 text holding the same digits does not count, and a
// random byte run of a binary file matches with a chance of about one in four billion per place.
// They lie above 9000, past what this run can show as a coin total or a counting-up coin
// counter, the one number of four digits its output prints on its own. So a finding is a leak.
struct TestCard {
    const char* number;
    const char* cvc;
};
constexpr TestCard kPaidAtOnce{"4242424242424242", "9173"};
constexpr TestCard kDeclined{"4000000000000002", "9468"};
constexpr TestCard kThreeDSecure{"4000002760003184", "9725"};

std::string TypeCard(const TestCard& card) {
    return std::string("press pack 1\nwait 0.5\npress credit-card\nwait 0.5\ncard number ") +
           card.number + "\ncard date 1230\ncard cvc " + card.cvc +
           "\ncard first Ada\ncard last Byron\ncard email ada@example.com\nwait 0.5\n"
           "press card-confirm\n";
}

// The replies a failing pay center gives, one launch each, before the purchases above: the
// error paths are where a transport is most tempted to log what it sent. The declined card is
// used, so that no paid order is left behind uncredited.
const std::vector<std::string> kLaunchFaults = {"payments/credit_card:status=500*1",
                                                "payments/credit_card:garbage*1",
                                                "payments/credit_card:truncate*1"};

std::string FailingLaunchesScript() {
    std::string script;
    for (size_t i = 0; i < kLaunchFaults.size(); ++i)
        script +=
            TypeCard(kDeclined) + "settle 10\nwait 1\npress card-close\npress deposit-close\n";
    return script;
}

// Paid at once, declined (the form stays with its notice and is closed by the player), then the
// 3-D Secure card through the real browser, whose page the pay center's helper script finishes.
std::string PurchaseScript(bool withThreeDSecure, const std::string& first = "") {
    std::string script = "wait 2\npress shop\nwait 0.5\n" + first + "dump\n" +
                         TypeCard(kPaidAtOnce) + "settle 10\nwait 2\ndump\n" + TypeCard(kDeclined) +
                         "settle 10\nwait 1\ndump\npress card-close\npress deposit-close\n";
    if (withThreeDSecure)
        script += TypeCard(kThreeDSecure) + "settle 10\ndump\n";
    return script;
}

// PayPal on the game backend's path, paid on the sandbox's page in the real browser.
constexpr const char* kBackendPurchase =
    "wait 2\npress shop\nwait 0.5\ndump\npress pack 1\nwait 0.5\npress paypal\n"
    "web wait-url /checkout/ 15\nsettle 10\nweb click button#pay\nsettle 10\ndump\n";

std::vector<json> Dumps(const ProcessResult& run) {
    std::vector<json> dumps;
    for (const std::string& line : run.OutLines()) {
        json parsed = json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.contains("coins") && parsed.contains("card"))
            dumps.push_back(parsed);
    }
    return dumps;
}

// The secrets a run must not leave behind. The pay center's app key is left out on purpose: it
// names the caller in every request, in the clear, and is checked against the caller's secret
// signature; it identifies the game and proves nothing, so it is no secret. The address and the
// switches of the deployment file are not secret either.
std::vector<Needle> NeedlesFor(const json& deployment, bool withThreeDSecure) {
    std::vector<Needle> needles;
    for (const char* key : {"payCenterAppSecret", "authKey", "messageEncryptKey"}) {
        auto forms = KeyNeedles(key, deployment.at(key).get<std::string>());
        needles.insert(needles.end(), forms.begin(), forms.end());
    }
    std::vector<TestCard> cards = {kPaidAtOnce, kDeclined};
    if (withThreeDSecure)
        cards.push_back(kThreeDSecure);
    for (const TestCard& card : cards) {
        auto forms = CardNumberNeedles(card.number);
        needles.insert(needles.end(), forms.begin(), forms.end());
        needles.push_back(CvcNeedle(card.cvc));
    }
    return needles;
}

// Before the real run, each needle is planted where a leak would put it and must be found: in
// a plain file among other text, and inside a SQLite value compressed with zlib, which only the
// value-by-value reading can see. A scanner that cannot fail proves nothing.
void ExpectScannerFindsEach(const std::vector<Needle>& needles) {
    for (const Needle& needle : needles) {
        TempDir scratch("secrets-plant");
        fs::create_directories(scratch.path() / "deep" / "er");
        std::ofstream(scratch.path() / "deep" / "er" / "log.txt")
            << "line one\n{\"field\":\"" << needle.text << "\"}\nline three\n";
        SecretScanner plain({needle});
        plain.ScanFolder(scratch.path());
        EXPECT_TRUE(plain.Found(needle.name)) << "not found in a file: " << needle.name;

        fs::remove_all(scratch.path() / "deep");
        const auto db = scratch.path() / "store.db";
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        sqlite3_exec(handle, "CREATE TABLE t(v BLOB)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(handle, "INSERT INTO t VALUES (?1)", -1, &insert, nullptr);
        const std::string packed = engine::Zlib::Compress("value " + needle.text + " end");
        sqlite3_bind_blob(insert, 1, packed.data(), int(packed.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(handle);
        ASSERT_EQ(Slurp(db).find(needle.text), std::string::npos) << "not hidden by the packing";
        SecretScanner stored({needle});
        stored.ScanFolder(scratch.path());
        EXPECT_TRUE(stored.Found(needle.name)) << "not found in a database: " << needle.name;
    }
}

// A program that keeps writing its databases while the scan reads them, as the browser does
// with its profile: rollback journals that come and go or are cut back to nothing after each
// transaction, and a WAL that is truncated after each checkpoint.
class BusyDatabases {
  public:
    explicit BusyDatabases(const fs::path& folder, const std::string& planted) {
        for (const char* mode : {"DELETE", "TRUNCATE", "WAL"}) {
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open((folder / (std::string(mode) + ".db")).c_str(), &db), SQLITE_OK);
            sqlite3_exec(db, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr, nullptr,
                         nullptr);
            sqlite3_exec(db, "CREATE TABLE t(v TEXT)", nullptr, nullptr, nullptr);
            sqlite3_exec(db, ("INSERT INTO t VALUES ('" + planted + "')").c_str(), nullptr, nullptr,
                         nullptr);
            dbs_.push_back(db);
        }
        thread_ = std::thread([this] {
            for (int n = 0; !stop_; ++n)
                for (sqlite3* db : dbs_) {
                    const std::string filler(static_cast<size_t>(1000 + n % 7 * 40000), 'f');
                    sqlite3_exec(db,
                                 ("BEGIN; INSERT INTO t VALUES ('" + filler +
                                  "'); DELETE FROM t WHERE v = '" + filler + "'; COMMIT;")
                                     .c_str(),
                                 nullptr, nullptr, nullptr);
                    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
                }
        });
    }
    ~BusyDatabases() {
        stop_ = true;
        thread_.join();
        for (sqlite3* db : dbs_)
            sqlite3_close(db);
    }
    BusyDatabases(const BusyDatabases&) = delete;
    BusyDatabases& operator=(const BusyDatabases&) = delete;

  private:
    std::vector<sqlite3*> dbs_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool ScannedOneNamed(const SecretScanner& scanner, const std::string& name) {
    for (const fs::path& file : scanner.Files())
        if (file.filename() == name)
            return true;
    return false;
}

class Secrets : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* folder : {"game", "game-tmp", "sandbox-data", "sandbox-keys", "logs"})
            fs::create_directories(root_.path() / folder);
    }
    fs::path Folder(const char* name) const { return root_.path() / name; }

    // One game run: its arguments beside the data folder, its script and the dumps it prints.
    // With paidSince set, the run goes on past the script, looking again and again, until a
    // checkout paid after that dump has ended: the page may finish so fast that no address can
    // be waited for, or so slowly that no fixed wait is enough.
    struct LiveRun {
        const char* name;
        std::vector<std::string> args;
        std::string script;
        size_t dumps;
        std::vector<const char*> liveFolders;
        std::set<fs::path> skipped;
        std::optional<size_t> paidSince;
    };

    // Runs it on the game over the "game" folder. Once its last dump is out, while it still
    // runs, the folders are read with their WAL and shared memory as they are, and the browser's
    // profile in its temporary folder; the caller reads the folders again once it has quit.
    ProcessResult RunLive(LiveRun run, SecretScanner& scanner) {
        run.args.insert(run.args.end(),
                        {"--headless", "--data-dir", Folder("game").string(), "--script", "-"});
        LiveGame game(run.args, Folder("game-tmp"), Folder("logs") / run.name);
        game.Send(run.script);
        EXPECT_TRUE(game.WaitForLines("\"coins\"", run.dumps, 90)) << run.name;
        if (run.paidSince)
            WaitForPaidCheckout(game, run.dumps, *run.paidSince);
        for (const char* folder : run.liveFolders)
            scanner.ScanFolder(Folder(folder), run.skipped);
        scanner.ScanForeignFolder(Folder("game-tmp"));
        ProcessResult result = game.Finish();
        scanner.ScanText(std::string("the output of the game's ") + run.name + " run", result.out);
        scanner.ScanText(std::string("the log of the game's ") + run.name + " run", result.err);
        EXPECT_FALSE(result.err.empty()) << run.name << ": the log, empty, was not searched";
        return result;
    }

    static bool PaidCheckoutEnded(const std::vector<json>& dumps, size_t since) {
        if (dumps.size() <= since + 1)
            return false;
        const json& last = dumps.back();
        return last["checkout"]["buyStatus"] == 3 && last["checkout"]["shown"] == false &&
               last["coins"].get<int>() - dumps[since]["coins"].get<int>() >= 500;
    }

    // Each look runs the game's frames for up to a second of real time, as long as the page
    // takes (the address it waits for may never come: the checkout closes on it), lets the
    // coins count up and dumps. Without a browser the page went to the system's, and no look
    // can help.
    static void WaitForPaidCheckout(LiveGame& game, size_t dumps, size_t since) {
        for (size_t more = 1; more <= 30; ++more) {
            ProcessResult sofar;
            sofar.out = game.Output();
            const std::vector<json> seen = Dumps(sofar);
            if (PaidCheckoutEnded(seen, since) ||
                (!seen.empty() && seen.back()["checkout"]["browserMode"] == true))
                return;
            game.Send("web wait-url /checkout/done 1\nsettle 5\nwait 1\ndump\n");
            if (!game.WaitForLines("\"coins\"", dumps + more, 30))
                return;
        }
    }

    // The same keys on the game backend's path with its messages encrypted: the auth key signs
    // and the message key encrypts there, the two keys the card's path never uses.
    fs::path WriteBackendDeployment(json deployment) const {
        deployment["isPayCenter"] = false;
        deployment["isOpenMessageEncrypt"] = true;
        const fs::path file = Folder("sandbox-keys") / "backend-deployment.json";
        std::ofstream(file) << deployment.dump();
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        return file;
    }

    // The purchases went as the cards say, so the scan below looks at a real run. A pack of 500
    // coins is credited once; an unseeded run may earn a few coins of play on the way.
    static void ExpectPurchases(const std::vector<json>& dumps, bool withThreeDSecure) {
        ASSERT_GE(dumps.size(), 3u);
        if (!withThreeDSecure) {
            EXPECT_EQ(dumps.size(), 3u);
        }
        const auto gained = [&](size_t i) {
            return dumps[i]["coins"].get<int>() - dumps[i - 1]["coins"].get<int>();
        };
        for (const json& dump : dumps)
            EXPECT_LT(dump["coins"].get<int>(), 9000) << "a coin total could match a CVC";
        EXPECT_GE(gained(1), 500);
        EXPECT_LT(gained(1), 1000);
        EXPECT_FALSE(dumps[1]["card"]["shown"]);
        EXPECT_LT(gained(2), 500);
        EXPECT_TRUE(dumps[2]["card"]["shown"]) << "the declined card keeps its form";
        if (withThreeDSecure) {
            ASSERT_GE(dumps.size(), 4u);
            const json& last = dumps.back();
            EXPECT_EQ(last["checkout"]["buyStatus"], 3);
            EXPECT_GE(last["coins"].get<int>() - dumps[2]["coins"].get<int>(), 500);
            EXPECT_LT(last["coins"].get<int>() - dumps[2]["coins"].get<int>(), 1000);
        }
    }

    // The sandbox saw each card: declined (2) behind the failing replies (the garbled one left
    // the outcome unknown, so the next press reused that order), then paid (3), declined, paid
    // through its 3-D Secure page, each order keeping the last four digits only; and last the
    // PayPal order of the game backend's path, paid on its page.
    static void ExpectSandboxOrders(const std::string& address) {
        httplib::Client hooks(address);
        const auto listed = hooks.Get("/_sandbox/orders");
        ASSERT_TRUE(listed && listed->status == 200);
        const json orders = json::parse(listed->body)["orders"];
        struct Expected {
            int status;
            const char* last4;
            const char* service;
        };
        const Expected expected[] = {{2, "0002", "paycenter"}, {2, "0002", "paycenter"},
                                     {3, "4242", "paycenter"}, {2, "0002", "paycenter"},
                                     {3, "3184", "paycenter"}, {3, "", "backend"}};
        ASSERT_EQ(orders.size(), std::size(expected)) << listed->body;
        for (size_t i = 0; i < orders.size(); ++i) {
            EXPECT_EQ(orders[i]["status"], expected[i].status) << orders[i];
            EXPECT_EQ(orders[i]["card_last4"], expected[i].last4) << orders[i];
            EXPECT_EQ(orders[i]["service"], expected[i].service) << orders[i];
        }
    }

    TempDir root_{"secrets"};
};

TEST(SecretScanner, MatchesACvcOnlyAsATokenOfItsOwn) {
    const Needle cvc = CvcNeedle("9173");
    const std::pair<const char*, bool> cases[] = {
        {"\"cvc\":\"9173\"", true}, {"cvc=9173&year=30", true}, {"9173", true},
        {"{\"cvc\":9173}", true},   {"cvc%3D9173%26", true},    {"cvc 9173.", true},
        {"t=1766539173", false},    {"91730", false},           {"port 49173", false},
        {"sig=3f9173ab", false},    {"t: 12.9173", false},      {"9 1 7 3", false},
    };
    for (const auto& [text, found] : cases)
        EXPECT_EQ(Contains(text, cvc), found) << text;
    // A card number is found in whatever group form it takes, not in another number.
    for (const Needle& number : CardNumberNeedles("4242424242424242")) {
        EXPECT_TRUE(Contains("x" + number.text + "x", number)) << number.name;
        EXPECT_FALSE(Contains("**** **** **** 4242", number)) << number.name;
    }
}

TEST(SecretScanner, SkipsOnlyTheFilesNamedAndReadsDatabasesWithTheirWal) {
    TempDir scratch("secrets-skip");
    const Needle needle{"key", "k3y-0f-the-test"};
    std::ofstream(scratch.path() / "keys.json") << needle.text;
    std::ofstream(scratch.path() / "keys.json.new") << needle.text;
    SecretScanner scanner({needle});
    scanner.ScanFolder(scratch.path(), {scratch.path() / "keys.json"});
    ASSERT_EQ(scanner.Findings().size(), 1u) << scanner.Report();
    EXPECT_EQ(scanner.Findings()[0].where, (scratch.path() / "keys.json.new").string());

    // A value still in the WAL, packed so the bytes of neither file show it: only the database
    // read with its WAL applied holds it.
    fs::remove(scratch.path() / "keys.json.new");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((scratch.path() / "live.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(v)",
                 nullptr, nullptr, nullptr);
    const std::string packed = engine::Zlib::Compress(needle.text);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1)", -1, &insert, nullptr);
    sqlite3_bind_blob(insert, 1, packed.data(), int(packed.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    ASSERT_TRUE(fs::exists(scratch.path() / "live.db-wal"));
    SecretScanner live({needle});
    live.ScanFolder(scratch.path(), {scratch.path() / "keys.json"});
    sqlite3_close(db);
    ASSERT_EQ(live.Findings().size(), 1u) << live.Report();
    EXPECT_EQ(live.Findings()[0].where, (scratch.path() / "live.db").string() + " t.v (inflated)");
}

TEST_F(Secrets, CardPurchasesAgainstAStandaloneSandboxLeaveNoCardDataOrKeyBehind) {
    const fs::path keys = Folder("sandbox-keys") / "keys.json";
    SandboxProcess sandbox(Folder("sandbox-data"), keys, Folder("logs"), kLaunchFaults);
    const std::string address = sandbox.WaitForAddress();
    ASSERT_TRUE(address.starts_with("http://127.0.0.1:")) << sandbox.Log();
    const json deployment = json::parse(Slurp(keys));
    const std::vector<Needle> needles = NeedlesFor(deployment, true);
    ExpectScannerFindsEach(needles);
    const fs::path backend = WriteBackendDeployment(deployment);

    SecretScanner scanner(needles);
    // Unseeded: a seeded run's clock starts on a fixed day, whose timestamps a sandbox on the
    // real clock refuses.
    const ProcessResult cards = RunLive({.name = "cards",
                                         .args = {"--deployment", keys.string()},
                                         .script = PurchaseScript(true, FailingLaunchesScript()),
                                         .dumps = 4,
                                         .liveFolders = {"game", "sandbox-data"},
                                         .skipped = {},
                                         .paidSince = 2},
                                        scanner);
    ASSERT_EQ(cards.status, 0) << cards.err;
    const std::vector<json> dumps = Dumps(cards);
    if (!dumps.empty() && dumps.back()["checkout"]["browserMode"] == true)
        GTEST_SKIP() << "no headless browser on this machine";
    ExpectPurchases(dumps, true);
    const ProcessResult paypal = RunLive({.name = "backend",
                                          .args = {"--deployment", backend.string()},
                                          .script = kBackendPurchase,
                                          .dumps = 2,
                                          .liveFolders = {"game", "sandbox-data"},
                                          .skipped = {},
                                          .paidSince = 0},
                                         scanner);
    ASSERT_EQ(paypal.status, 0) << paypal.err;
    const std::vector<json> paid = Dumps(paypal);
    ASSERT_GE(paid.size(), 2u) << paypal.out;
    EXPECT_GE(paid.back()["coins"].get<int>() - paid[0]["coins"].get<int>(), 500);
    EXPECT_LT(paid.back()["coins"].get<int>(), 9000) << "a coin total could match a CVC";
    ExpectSandboxOrders(address);
    EXPECT_EQ(sandbox.Stop(), 0);

    scanner.ScanText("the sandbox's output", sandbox.Output());
    scanner.ScanText("the sandbox's log", sandbox.Log());
    for (const char* folder : {"game", "game-tmp", "sandbox-data"})
        scanner.ScanFolder(Folder(folder));
    // The sandbox's keys file is its secret store, as a server's configuration is, and it is the
    // game's deployment file; the second deployment is the same keys with two switches turned.
    // They are the files excluded, by name: anything else beside them is read.
    scanner.ScanFolder(Folder("sandbox-keys"), {keys, backend});
    EXPECT_TRUE(scanner.Findings().empty()) << scanner.Report();
    for (const char* file :
         {"orders.db", "orders.db-wal", "settings.db", "settings.db-wal", "settings.db-shm"})
        EXPECT_TRUE(ScannedOneNamed(scanner, file)) << file;
}

// The default: the sandbox inside the game, its keys in DATA/sandbox/keys.json. The keys are
// laid there before the start (the sandbox takes a usable file as it finds it), so the scanner's
// self-check knows them; that file is the one excluded, and nothing else in the folder may hold
// a key or the card.
// The live scans read a running browser's profile: files that change size, appear and vanish
// while they are read cost nothing, and what they hold is still found.
TEST(SecretScan, DatabasesWrittenWhileTheyAreScannedAreReadWithoutError) {
    TempDir folder("secrets-live");
    const std::string planted = "planted-" + engine::SecureRandom::Text(24, "abcdefghijklmnop");
    BusyDatabases busy(folder.path(), planted);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int scans = 0;
    while (std::chrono::steady_clock::now() < end) {
        SecretScanner scanner({{"planted", planted}});
        EXPECT_NO_THROW(scanner.ScanForeignFolder(folder.path()));
        EXPECT_TRUE(scanner.Found("planted")) << scanner.Report();
        ++scans;
    }
    EXPECT_GT(scans, 10);
}

TEST_F(Secrets, TheEmbeddedSandboxKeepsItsKeysInItsKeysFileAlone) {
    const fs::path keys = Folder("game") / "sandbox" / "keys.json";
    fs::create_directories(keys.parent_path());
    constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const json deployment = {
        {"payCenterUrl", "sandbox"},
        {"payCenterAppKey", "sandbox-" + engine::SecureRandom::Text(16, alphabet)},
        {"payCenterAppSecret", engine::SecureRandom::Text(32, alphabet)},
        {"authKey", engine::SecureRandom::Text(32, alphabet)},
        {"messageEncryptKey", engine::SecureRandom::Text(32, alphabet)}};
    std::ofstream(keys) << deployment.dump();
    const std::vector<Needle> needles = NeedlesFor(deployment, false);
    ExpectScannerFindsEach(needles);

    SecretScanner scanner(needles);
    const ProcessResult run = RunLive({.name = "embedded",
                                       .args = {"--seed", "3"},
                                       .script = PurchaseScript(false),
                                       .dumps = 3,
                                       .liveFolders = {"game"},
                                       .skipped = {keys},
                                       .paidSince = std::nullopt},
                                      scanner);
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectPurchases(Dumps(run), false);
    EXPECT_EQ(json::parse(Slurp(keys))["authKey"], deployment["authKey"]) << "keys drawn afresh";
    // Laid there readable by all, it is left readable by its owner alone.
    EXPECT_EQ(fs::status(keys).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    scanner.ScanFolder(Folder("game"), {keys});
    scanner.ScanFolder(Folder("game-tmp"));
    EXPECT_TRUE(scanner.Findings().empty()) << scanner.Report();
    for (const char* file : {"orders.db", "orders.db-wal", "settings.db", "settings.db-wal"})
        EXPECT_TRUE(ScannedOneNamed(scanner, file)) << file;
}

}  // namespace
