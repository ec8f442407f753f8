#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Crypto/SecureRandom.h"
#include "Engine/Crypto/Zlib.h"
#include "ProcessRun.h"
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
// center take three or four) and none is a price, a pack's coins, a year or a port: a random byte
// run matching one is a chance of about one in four billion per position, and as they are matched
// only where no digit touches them, a timestamp or an order number holding the same digits does
// not count. So a finding is a leak, and no leak can hide behind a near miss.
struct TestCard {
    const char* number;
    const char* cvc;
};
constexpr TestCard kPaidAtOnce{"4242424242424242", "7193"};
constexpr TestCard kDeclined{"4000000000000002", "6158"};
constexpr TestCard kThreeDSecure{"4000002760003184", "5827"};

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
        script += TypeCard(kThreeDSecure) +
                  "web wait-url /checkout/done 15\nwait 2\nsettle 10\nwait 1\ndump\n";
    return script;
}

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

// coinstack-sandbox as a child process, its output and log kept in files.
class SandboxProcess {
  public:
    SandboxProcess(const fs::path& dataDir, const fs::path& keys, const fs::path& logs,
                   const std::vector<std::string>& faults)
        : out_(logs / "sandbox.out"), err_(logs / "sandbox.err") {
        pid_ = fork();
        if (pid_ == 0) {
            dup2(open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            std::vector<std::string> args = {COINSTACK_SANDBOX_BINARY, "--data-dir",
                                             dataDir.string(), "--keys", keys.string()};
            for (const std::string& fault : faults) {
                args.emplace_back("--fault");
                args.push_back(fault);
            }
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(COINSTACK_SANDBOX_BINARY, argv.data());
            _exit(127);
        }
    }
    ~SandboxProcess() { Stop(); }

    // The address it prints once it listens (and has written its keys file).
    std::string WaitForAddress() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const std::string out = Slurp(out_);
            if (const auto end = out.find('\n'); end != std::string::npos)
                return out.substr(0, end);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
    int Stop() {
        if (pid_ <= 0)
            return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Output() const { return Slurp(out_); }
    std::string Log() const { return Slurp(err_); }

  private:
    fs::path out_, err_;
    pid_t pid_ = -1;
};

// The game with its temporary folder moved into the test's, so whatever it (or its browser,
// whose profile lives there while it runs) leaves behind is read as well.
ProcessResult RunGameWithTemporaryFolder(const std::vector<std::string>& args,
                                         const std::string& script, const fs::path& temporary) {
    const char* previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    ProcessResult run = RunGame(args, script);
    if (previous)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    return run;
}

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

    // The purchases went as the cards say, so the scan below looks at a real run. A pack of 500
    // coins is credited once; an unseeded run may earn a few coins of play on the way.
    static void ExpectPurchases(const std::vector<json>& dumps, bool withThreeDSecure) {
        ASSERT_EQ(dumps.size(), withThreeDSecure ? 4u : 3u);
        const auto gained = [&](size_t i) {
            return dumps[i]["coins"].get<int>() - dumps[i - 1]["coins"].get<int>();
        };
        EXPECT_GE(gained(1), 500);
        EXPECT_LT(gained(1), 1000);
        EXPECT_FALSE(dumps[1]["card"]["shown"]);
        EXPECT_LT(gained(2), 500);
        EXPECT_TRUE(dumps[2]["card"]["shown"]) << "the declined card keeps its form";
        if (withThreeDSecure) {
            EXPECT_EQ(dumps[3]["checkout"]["buyStatus"], 3);
            EXPECT_GE(gained(3), 500);
            EXPECT_LT(gained(3), 1000);
        }
    }

    // The sandbox saw each card: declined (2) behind each failing reply, then paid (3), declined,
    // paid through its 3-D Secure page, each order keeping the last four digits only.
    static void ExpectSandboxOrders(const std::string& address) {
        httplib::Client hooks(address);
        const auto listed = hooks.Get("/_sandbox/orders");
        ASSERT_TRUE(listed && listed->status == 200);
        const json orders = json::parse(listed->body)["orders"];
        const std::pair<int, const char*> expected[] = {{2, "0002"}, {2, "0002"}, {2, "0002"},
                                                        {3, "4242"}, {2, "0002"}, {3, "3184"}};
        ASSERT_EQ(orders.size(), std::size(expected)) << listed->body;
        for (size_t i = 0; i < orders.size(); ++i) {
            EXPECT_EQ(orders[i]["status"], expected[i].first) << orders[i];
            EXPECT_EQ(orders[i]["card_last4"], expected[i].second) << orders[i];
        }
    }

    TempDir root_{"secrets"};
};

TEST(SecretScanner, MatchesACvcOnlyAsANumberOfItsOwn) {
    const Needle cvc = CvcNeedle("7193");
    const std::pair<const char*, bool> cases[] = {
        {"\"cvc\":\"7193\"", true}, {"cvc=7193&year=30", true}, {"7193", true},
        {"{\"cvc\":7193}", true},   {"t=1766537193", false},    {"71930", false},
        {"port 47193", false},      {"7 1 9 3", false},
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

    // Unseeded: a seeded run's clock starts on a fixed day, whose timestamps a sandbox on the
    // real clock refuses.
    const ProcessResult run = RunGameWithTemporaryFolder(
        {"--headless", "--data-dir", Folder("game").string(), "--deployment", keys.string(),
         "--script", "-"},
        PurchaseScript(true, FailingLaunchesScript()), Folder("game-tmp"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> dumps = Dumps(run);
    if (!dumps.empty() && dumps.back()["checkout"]["browserMode"] == true)
        GTEST_SKIP() << "no headless browser on this machine";
    ExpectPurchases(dumps, true);
    ExpectSandboxOrders(address);
    // Stopped before its files are read, so its database is closed and its WAL as it ends.
    EXPECT_EQ(sandbox.Stop(), 0);

    SecretScanner scanner(needles);
    scanner.ScanText("the game's output", run.out);
    scanner.ScanText("the game's log", run.err);
    scanner.ScanText("the sandbox's output", sandbox.Output());
    scanner.ScanText("the sandbox's log", sandbox.Log());
    scanner.ScanFolder(Folder("game"));
    scanner.ScanFolder(Folder("game-tmp"));
    scanner.ScanFolder(Folder("sandbox-data"));
    // The sandbox's keys file is its secret store, as a server's configuration is, and the
    // game's deployment file: the one file excluded, by its name. Anything else beside it is read.
    scanner.ScanFolder(Folder("sandbox-keys"), {keys});
    EXPECT_TRUE(scanner.Findings().empty()) << scanner.Report();
    EXPECT_TRUE(ScannedOneNamed(scanner, "orders.db"));
    EXPECT_FALSE(run.err.empty()) << "the game's log was empty, so it was not searched";
}

// The default: the sandbox inside the game, its keys in DATA/sandbox/keys.json. The keys are
// laid there before the start (the sandbox takes a usable file as it finds it), so the scanner's
// self-check knows them; that file is the one excluded, and nothing else in the folder may hold
// a key or the card.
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

    const ProcessResult run = RunGameWithTemporaryFolder(
        {"--headless", "--seed", "3", "--data-dir", Folder("game").string(), "--script", "-"},
        PurchaseScript(false), Folder("game-tmp"));
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectPurchases(Dumps(run), false);
    EXPECT_EQ(json::parse(Slurp(keys))["authKey"], deployment["authKey"]) << "keys drawn afresh";

    SecretScanner scanner(needles);
    scanner.ScanText("the game's output", run.out);
    scanner.ScanText("the game's log", run.err);
    scanner.ScanFolder(Folder("game"), {keys});
    scanner.ScanFolder(Folder("game-tmp"));
    EXPECT_TRUE(scanner.Findings().empty()) << scanner.Report();
    EXPECT_TRUE(ScannedOneNamed(scanner, "orders.db"));
}

}  // namespace
