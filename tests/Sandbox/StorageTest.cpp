/*
 * Checks what the sandbox server and the key functions leave on disk and how they take up what
 * they find there. Most order tests stop the server or let Start() replace it, change the files in
 * the data folder where needed, and go on with a new server on the same folder. The key tests need
 * no running server: they call the load and write functions on a file of their own and look at its
 * content and permission bits.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "Sandbox/SandboxKeys.h"
#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

class StorageTest : public SandboxTest {};

TEST_F(StorageTest, OrdersSurviveARestart) {
    const auto launch =
        Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("keep"))));
    const std::string orderNo = launch["data"]["order_no"];
    client_->Post("/checkout/" + orderNo + "/pay", "", "application/x-www-form-urlencoded");
    // Destroys the server and opens a new one on the same folder, so the paid status below can
    // only come from the stored file.
    Start();
    EXPECT_EQ(Query(orderNo)["data"]["status"], 3);
    // A new order after the restart gets a new number.
    const auto next = Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("next"))));
    EXPECT_NE(next["data"]["order_no"], orderNo);
}

TEST_F(StorageTest, ADamagedOrdersFileIsSetAsideAndServingGoesOn) {
    // Stopped first, so that no open database is using the file while it is overwritten. The
    // temporary stream closes at the end of its statement, which puts the bytes in the file before
    // Start() reads it.
    server_.reset();
    std::ofstream(folder_ / "orders.db") << std::string(8192, 'x');
    Start();
    const auto launch =
        Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("fresh"))));
    EXPECT_EQ(launch["status"], 1);
    bool setAside = false;
    // Only the start of the name is checked, since the rest is chosen when the file is set aside.
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        setAside |= entry.path().filename().string().starts_with("orders.db.corrupt-");
    EXPECT_TRUE(setAside);
}

TEST_F(StorageTest, AValidDatabaseOfAnotherShapeIsSetAsideToo) {
    server_.reset();
    // Removes the old database together with any side files, so that SQLite does not pair an old
    // log with the new file.
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        std::filesystem::remove(entry.path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_ / "orders.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE orders (id INTEGER, note TEXT)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    Start();
    const auto launch =
        Json(PayCenterPost("payments/paypal", PayCenterParams(PaypalOrder("shape"))));
    EXPECT_EQ(launch["status"], 1) << launch.dump();
    // Reading the order back shows that the replacement database can be queried as well as
    // written.
    EXPECT_EQ(Query(launch["data"]["order_no"])["status"], 1);
    bool setAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        setAside |= entry.path().filename().string().starts_with("orders.db.corrupt-");
    EXPECT_TRUE(setAside);
}

TEST_F(StorageTest, TheOrdersAndTheirFolderAreTheOwnersAlone) {
    // Gives 0 for a path that does not exist, so a missing file fails the comparison instead of
    // slipping through.
    const auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0u;
    };
    const auto fresh = folder_ / "data" / "sandbox";
    {
        // The modes are read while this server lives, because SQLite normally removes the -wal and
        // -shm files when the last connection closes. The inner scope also ends it before the
        // second server opens the same folder.
        sandbox::SandboxServer server({.dataDir = fresh, .keys = keys_, .faults = {}});
        EXPECT_EQ(mode(fresh), 0700u);
        EXPECT_EQ(mode(folder_ / "data"), 0700u);
        for (const char* file : {"orders.db", "orders.db-wal", "orders.db-shm"})
            EXPECT_EQ(mode(fresh / file), 0600u) << file;
    }
    // A file an older sandbox left open to all is narrowed on the next start.
    ::chmod((fresh / "orders.db").c_str(), 0644);
    sandbox::SandboxServer again({.dataDir = fresh, .keys = keys_, .faults = {}});
    EXPECT_EQ(mode(fresh / "orders.db"), 0600u);
}

TEST_F(StorageTest, BodiesOverOneMebibyteAreRefused) {
    // With "x=" in front, the body is three bytes over the cap.
    const std::string big(sandbox::SandboxServer::kMaxBodyBytes + 1, 'a');
    auto result =
        client_->Post("/api/v1/payments/paypal", "x=" + big, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    // Leaves 1024 bytes for the other fields and the signature. The letter "a" needs no escaping,
    // so the padding takes one byte on the wire for each character.
    const std::string fits(sandbox::SandboxServer::kMaxBodyBytes - 1024, 'a');
    Pairs params = PayCenterParams(PaypalOrder("fits"));
    params.emplace_back("padding", fits);
    auto fitting = PayCenterPost("payments/paypal", params);
    ASSERT_TRUE(fitting);
    ASSERT_EQ(fitting->status, 200) << fitting->body.substr(0, 200);
    EXPECT_EQ(Json(fitting)["status"], 1) << fitting->body.substr(0, 200);
}

TEST_F(StorageTest, KeysAreDrawnOnceKeptPrivateAndReused) {
    const auto file = folder_ / "keys" / "keys.json";
    const sandbox::Keys drawn = sandbox::LoadOrDrawKeys(file);
    EXPECT_TRUE(drawn.IsUsable());
    // Loading does not write the keys it draws. This call stores them, and without it the second
    // load would draw others.
    sandbox::WriteKeysFile(file, drawn, "http://127.0.0.1:1");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const sandbox::Keys again = sandbox::LoadOrDrawKeys(file);
    EXPECT_EQ(again.appSecret, drawn.appSecret);
    EXPECT_EQ(again.authKey, drawn.authKey);
    const auto other = sandbox::Keys::Draw();
    EXPECT_NE(other.appSecret, drawn.appSecret);
    const auto json = nlohmann::json::parse(std::ifstream(file));
    EXPECT_EQ(json["payCenterUrl"], "http://127.0.0.1:1");
    EXPECT_EQ(json["payCenterAppSecret"], drawn.appSecret);
}

TEST_F(StorageTest, AKeysFileLeftOpenToOthersIsNarrowed) {
    const auto file = folder_ / "keys.json";
    const sandbox::Keys keys = sandbox::Keys::Draw();
    // In the first round the second write repeats the same content, so the mode has to be narrowed
    // even when the text does not change.
    for (const char* url : {"http://127.0.0.1:1", "http://127.0.0.1:2"}) {
        // An older run left the file as it would write it now, then with other content.
        sandbox::WriteKeysFile(file, keys, "http://127.0.0.1:1");
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        sandbox::WriteKeysFile(file, keys, url);
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << url;
    }
}

TEST_F(StorageTest, UnusableKeysAreSetAsideForFreshOnes) {
    const auto keysFolder = folder_ / "keys";
    const auto file = keysFolder / "keys.json";
    // One text is no JSON, one lacks fields, and one has all four fields but a secret that is too
    // short.
    for (const char* text : {"not json", R"({"payCenterAppKey":"k"})",
                             R"({"payCenterAppKey":"k","payCenterAppSecret":"short",)"
                             R"("authKey":"a","messageEncryptKey":"0123456789abcdef"})"}) {
        std::filesystem::create_directories(keysFolder);
        std::ofstream(file) << text;
        const auto keys = sandbox::LoadOrDrawKeys(file);
        EXPECT_TRUE(keys.IsUsable()) << text;
        EXPECT_FALSE(std::filesystem::exists(file)) << text;
        // Clears away whatever was set aside, so that each text starts from an empty folder.
        std::filesystem::remove_all(keysFolder);
    }
}

}  // namespace
}  // namespace sandbox_test
