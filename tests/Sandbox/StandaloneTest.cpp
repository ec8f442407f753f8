/*
 * Runs the sandbox program as a separate process and checks it from outside: its first output
 * line, its keys file, its answers and its exit status. Run starts the child and returns that
 * line; Stop ends the child and collects its status. pid_ holds one child at a time, so a child
 * must be collected before the next Run.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

// The sandbox program as a child process whose first line of output is read back.
class StandaloneTest : public ScratchFolderTest<> {
  protected:
    StandaloneTest() : ScratchFolderTest("standalone-sandbox") {}

    void TearDown() override {
        Stop();
        ScratchFolderTest::TearDown();
    }
    std::string Run(const std::vector<std::string>& args) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::vector<char*> argv = {const_cast<char*>(COINSTACK_SANDBOX_BINARY)};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(COINSTACK_SANDBOX_BINARY, argv.data());
            // Reached only when execv fails; _exit skips the exit handlers inherited from the test
            // process.
            _exit(127);
        }
        // With this end left open, a child that exits without printing would never cause end of
        // file, and the loop would wait out its five seconds.
        close(out[1]);
        std::string line;
        pollfd ready{out[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        return line;
    }
    int Stop() {
        if (pid_ <= 0)
            return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // An unhandled SIGTERM, signal 15, gives 128 + 15 = 143, so a result of 0 shows that the
        // program shut down by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_t pid_ = -1;
};

TEST_F(StandaloneTest, PrintsItsAddressAndWritesTheDeploymentThatReachesIt) {
    const auto keys = folder_ / "deployment.json";
    const std::string url = Run({"--data-dir", (folder_ / "data").string(), "--keys", keys.string(),
                                 "--fault", "charge/mall:status=418*1"});
    ASSERT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
    struct stat info {};
    ASSERT_EQ(stat(keys.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto deployment = nlohmann::json::parse(std::ifstream(keys));
    EXPECT_EQ(deployment["payCenterUrl"], url);

    httplib::Client client(url);
    // The child runs on real time, so the timestamp does too.
    Pairs params = {
        {"timestamp", std::to_string(static_cast<long long>(sandbox::SystemSeconds()))}};
    params.emplace_back("signature", SignBackend(params, deployment["authKey"]));
    const std::string body = FormBody(params);
    // The fault rule ends in *1: the first post gets 418, and the same body sent again is answered
    // normally.
    EXPECT_EQ(client.Post("/api/charge/mall", body, "application/x-www-form-urlencoded")->status,
              418);
    const auto mall =
        Json(client.Post("/api/charge/mall", body, "application/x-www-form-urlencoded"));
    EXPECT_EQ(mall["code"], 0);
    EXPECT_EQ(Stop(), 0);

    // A second start reuses the keys it wrote.
    const std::string again =
        Run({"--data-dir", (folder_ / "data").string(), "--keys", keys.string()});
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(keys))["authKey"], deployment["authKey"]);
}

TEST_F(StandaloneTest, RefusesBadArguments) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--port"}, {"--port", "70000"}, {"--what"}, {"--fault", "x:unknown"}}) {
        std::vector<std::string> all = {"--data-dir", (folder_ / "d").string()};
        all.insert(all.end(), args.begin(), args.end());
        EXPECT_TRUE(Run(all).empty());
        int status = 0;
        // Waits directly instead of calling Stop, whose SIGTERM could replace the program's own
        // exit code. Clearing pid_ keeps TearDown from signalling a process already collected.
        waitpid(pid_, &status, 0);
        pid_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << args[0];
    }
}

}  // namespace
}  // namespace sandbox_test
