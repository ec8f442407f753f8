/*
 * Drives the web commands of the script runner against pages from a local test server, shown in a
 * real Chromium. Most tests run the game inside the test process through Run, which keeps the game
 * and its web view alive afterwards so that the test can inspect them. The last test starts the
 * game binary as a child process and follows its browser through /proc, so it depends on Linux.
 * One page server serves the whole suite, while each test has its own data folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/GameHost.h"
#include "App/Headless/NetCommands.h"
#include "App/Headless/ScriptRunner.h"
#include "App/Headless/WebCommands.h"
#include "Engine/Core/Log.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/WebView/ChromiumBrowser.h"
#include "Engine/WebView/ChromiumProcess.h"
#include "Engine/WebView/WebViewService.h"
#include "Support/PageServer.h"
#include "Support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// Yields an empty string when the file cannot be opened. The /proc scans rely on this, because a
// process may vanish between being listed and being read.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Processes whose command line mentions the text (a browser's profile folder).
std::vector<pid_t> ProcessesMentioning(const std::string& text) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only all-digit names in /proc are process ids; the check also keeps stoi below from
        // throwing.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string cmdline = ReadFile(entry.path() / "cmdline");
        // The kernel separates the arguments with NUL bytes; as spaces they can be searched like a
        // typed command line.
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find(text) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

// A process of the group that is not dead yet (the dead wait only to be reaped).
bool GroupRuns(pid_t group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string stat = ReadFile(entry.path() / "stat");
        if (stat.empty())
            continue;
        // The command name stands in parentheses and may itself hold spaces or brackets, so
        // parsing starts after the last ')'. From "123 (my prog) S 1 123" the fields read are
        // state S, parent 1 and group 123.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0, processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z')
            return true;
    }
    return false;
}

// The profile folder of the browser that is a child of the process, and the browser's pid.
std::string BrowserProfileOf(pid_t parent, pid_t& browser) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string status = ReadFile(entry.path() / "status");
        // Matching the whole line, newlines included, keeps parent 12 from matching a process
        // whose parent is 123.
        if (status.find("\nPPid:\t" + std::to_string(parent) + "\n") == std::string::npos)
            continue;
        std::string cmdline = ReadFile(entry.path() / "cmdline");
        const auto at = cmdline.find("--user-data-dir=");
        // The game may have other children; only one started with a profile folder is taken for
        // the browser.
        if (at == std::string::npos)
            continue;
        browser = std::stoi(entry.path().filename().string());
        // 16 is the length of "--user-data-dir=", and the value runs up to the NUL that ends the
        // argument.
        return cmdline.substr(at + 16, cmdline.find('\0', at) - at - 16);
    }
    // Empty means no such child was found, and the caller's pid is left as it was.
    return {};
}

// Shares one page server across the suite and starts a new game for every Run. A test may call Run
// more than once: the data folder stays the same, but the game, output and errors are replaced.
class WebCommandTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new PageServer(); }
    static void TearDownTestSuite() {
        // The browser's kept-alive connections would hold the server's stop for seconds.
        engine::ChromiumBrowser::Shared()->Shutdown();
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (engine::ChromiumProcess::FindExecutable("").empty())
            GTEST_SKIP() << "no Chromium installed";
    }

    // Runs a script on the whole game; the lines it printed, and the errors.
    std::vector<std::string> Run(const std::string& script, int expectedStatus = 0,
                                 bool webView = true) {
        GameOptions options;
        options.dataDir = data_.path();
        options.webView = webView;
        // The runner was built on the host, so it has to go first. The member order gives the same
        // sequence when the fixture is destroyed.
        runner_.reset();
        host_.reset();
        errors_.str("");
        out_.str("");
        host_ = std::make_unique<GameHost>(std::move(options));
        // Kept after the script, as the web view it opened is.
        runner_ = std::make_unique<ScriptRunner>(*host_, out_);
        AddNetCommands(*runner_);
        AddWebCommands(*runner_);
        std::istringstream in(script);
        // The status is an expectation only, so the lines printed before a failing command are
        // still returned.
        EXPECT_EQ(runner_->Run(in, errors_), expectedStatus) << errors_.str();
        std::vector<std::string> lines;
        std::istringstream printed(out_.str());
        for (std::string line; std::getline(printed, line);)
            lines.push_back(line);
        return lines;
    }

    static std::string Url(const std::string& path) { return server_->Url(path); }

    static PageServer* server_;
    TempDir data_;
    std::unique_ptr<GameHost> host_;
    std::ostringstream out_, errors_;
    std::unique_ptr<ScriptRunner> runner_;
};

PageServer* WebCommandTest::server_ = nullptr;

TEST_F(WebCommandTest, ScriptsOpenEvaluateClickAndFollowThePage) {
    // Opening and clicking print nothing, so twelve commands give nine lines. Neither the page's
    // ReferenceError nor the wait that times out after 0.2 seconds stops the script, which still
    // ends with status 0. "go.textContent" works because browsers expose elements with an id as
    // global names.
    const auto lines =
        Run("web url\n"
            "web open " +
            Url("/") +
            "\n"
            "web wait-url /\n"
            "web eval document.title\n"
            "web eval ({n: 1 + 1, s: [true]})\n"
            "web eval missing.thing\n"
            "web click button#go\n"
            "web eval go.textContent\n"
            "web click a#next\n"
            "web wait-url second 10\n"
            "web eval document.title\n"
            "web wait-url never-there 0.2\n");
    const std::vector<std::string> expected = {
        R"({"url": ""})",
        R"({"url": ")" + Url("/") + R"(", "matched": true})",
        R"({"web": "Index"})",
        R"({"web": {"n": 2, "s": [true]}})",
        R"({"web": null, "error": "ReferenceError: missing is not defined\n    at <anonymous>:1:1"})",
        R"({"web": "clicked"})",
        R"({"url": ")" + Url("/second") + R"(", "matched": true})",
        R"({"web": "Second"})",
        R"({"url": ")" + Url("/second") + R"(", "matched": false})",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(host_->engine().GetService<engine::WebViewService>().RunFramesUntil(
        [] { return !WebViewsBusy(); }, 5));
}

TEST_F(WebCommandTest, AClickOnNoElementOrWithoutAWebViewStopsTheScript) {
    // The two runs fail for different reasons: the first has no page at all, the second has a
    // loaded page without the element. Run clears the errors in between, so each check sees only
    // its own message.
    Run("web click a#next\n", 2);
    EXPECT_NE(errors_.str().find("script line 1: no web view is open"), std::string::npos)
        << errors_.str();
    Run("web open " + Url("/") + "\nweb wait-url /\nweb click a#nothing\n", 2);
    EXPECT_NE(errors_.str().find("script line 3: no element in the page matches 'a#nothing'"),
              std::string::npos)
        << errors_.str();
}

TEST_F(WebCommandTest, TheScreenshotShowsThePageOverTheGame) {
    // Settling waits for the page and its picture as it waits for the network.
    const auto lines = Run("web open " + Url("/second") + "\nsettle 10\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(R"({"settle":true,)", 0), 0u) << lines[0];
    // The host outlives its script, so the picture is taken from the game with the page still
    // open.
    const auto shot = engine::RenderToPicture(host_->engine());
    ASSERT_TRUE(shot);
    // "/second" is green from edge to edge: the page covers the screen it was opened on.
    for (const auto& [x, y] : {std::pair{10, 10}, {270, 480}, {530, 950}}) {
        // The points lie near two opposite corners and in the middle. The thresholds ask for
        // clearly green rather than one exact colour.
        const auto p = shot->At(x, y);
        EXPECT_TRUE(p.g > 200 && p.r < 60 && p.b < 60)
            << x << "," << y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
    }
}

TEST_F(WebCommandTest, WithoutWebViewsNothingLoads) {
    // With web views switched off, opening a page is no script error: the address stays empty, the
    // wait gives up after 0.2 seconds and the script ends with status 0.
    const auto lines =
        Run("web open " + Url("/") + "\nweb wait-url / 0.2\nweb url\n", 0, /*webView=*/false);
    EXPECT_EQ(lines,
              (std::vector<std::string>{R"({"url": "", "matched": false})", R"({"url": ""})"}));
    EXPECT_FALSE(host_->engine().GetService<engine::WebViewService>().BrowserAvailable());
}

// The game as its own process, with its script coming through a pipe that stays open, so it
// holds its browser until it is ended one way or the other.
TEST_F(WebCommandTest, TheBrowserEndsWithTheGameHoweverTheGameEnds) {
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "script ended");
        TempDir data;
        // In each pair, index 0 is the reading end and index 1 the writing end.
        int toGame[2], fromGame[2];
        ASSERT_EQ(pipe(toGame), 0);
        ASSERT_EQ(pipe(fromGame), 0);
        const pid_t game = fork();
        if (game == 0) {
            dup2(toGame[0], 0);
            dup2(fromGame[1], 1);
            // If the child kept this writing end, its own input would never reach end of file, and
            // closing the parent's end could not finish the script.
            close(toGame[1]);
            close(fromGame[0]);
            execl(COINSTACK_BINARY, COINSTACK_BINARY, "--headless", "--data-dir",
                  data.path().c_str(), "--script", "-", nullptr);
            // Reached only if execl fails. _exit leaves without running the exit handlers the
            // child copied from the test process.
            _exit(127);
        }
        close(toGame[0]);
        // With the parent's copy of the writing end closed, the read below returns 0 instead of
        // hanging if the game dies early.
        close(fromGame[1]);
        const std::string script = "web open " + Url("/") + "\nweb wait-url /\n";
        ASSERT_EQ(write(toGame[1], script.data(), script.size()),
                  static_cast<ssize_t>(script.size()));
        char buffer[512];
        // Blocks until the game prints. The open command prints nothing, so the first output is
        // the answer to wait-url, and by then the browser is running.
        const ssize_t got = read(fromGame[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        EXPECT_NE(std::string(buffer, got).find("\"matched\": true"), std::string::npos);
        pid_t browser = 0;
        // Has to happen while the game lives: once it is gone, the browser gets another parent and
        // could not be found this way.
        const std::string profile = BrowserProfileOf(game, browser);
        ASSERT_FALSE(profile.empty());
        ASSERT_FALSE(ProcessesMentioning(profile).empty());

        // SIGKILL cannot be caught, so the game gets no chance to close its browser.
        if (killed)
            kill(game, SIGKILL);
        // In the other case this is what ends the game, as it sees the end of its script. It must
        // come before waitpid, which would otherwise wait for a game still waiting for input.
        close(toGame[1]);
        int status = 0;
        waitpid(game, &status, 0);
        close(fromGame[0]);
        EXPECT_EQ(killed ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0,
                  true);
        // The browser and every helper of its process group.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The helpers may die slightly after the game, so the group is polled for up to five
        // seconds. The browser's pid serves as the group id, as the browser leads its own group.
        while (GroupRuns(browser) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(GroupRuns(browser));
        EXPECT_TRUE(ProcessesMentioning(profile).empty());
        if (!killed) {
            EXPECT_FALSE(std::filesystem::exists(profile));
        }
        // A killed game cannot clear up after itself.
        std::error_code ignored;
        // The error_code overload does not throw, so a failed removal does not end the test.
        std::filesystem::remove_all(profile, ignored);
    }
}

}  // namespace
