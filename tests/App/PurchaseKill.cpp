/*
 * Runs the game and the payment sandbox as child processes, so a test can kill one while the other
 * lives on. Script lines go down a pipe to the game, and the JSON dumps it prints come back
 * through a buffer that is cut into lines. The sandbox prints its address first, and after that it
 * is steered and questioned over HTTP. Waits on output share one steady clock, and a child's
 * process id is dropped once its end has been collected, so later calls do not signal it again.
 */
#include "PurchaseKill.h"

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace purchase_kill {

namespace {

int Milliseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000);
}

double SecondsLeft(Clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

// Tells a dump from the other lines the game prints. Text that did not parse is no object and
// fails here too.
bool IsDump(const json& line) {
    return line.is_object() && line.contains("checkout") && line.contains("orders");
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const fs::path& errorFile) {
    int in[2], out[2];
    // The test's own ends stay out of every later child (a game's browser included).
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the pipes for " + program);
    pid_ = fork();
    if (pid_ == 0) {
        // The copies made by dup2 do not inherit close-on-exec, so 0, 1 and 2 survive execv.
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(err, 2);
        for (int fd : {in[0], in[1], out[0], out[1], err})
            close(fd);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached when execv failed. Plain exit would run the test's own exit handlers and flush
        // its copied buffers in the child.
        _exit(127);
    }
    // If the test kept the child's writing end open, reading would never meet the end of the
    // output.
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    // A game killed while the test writes must not take the test with it.
    signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0)
        Kill();
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
}

void ChildProcess::Write(const std::string& text) {
    size_t sent = 0;
    while (in_ >= 0 && sent < text.size()) {
        const ssize_t n = write(in_, text.data() + sent, text.size() - sent);
        // A dead reader ends the write quietly, and the caller learns of it when no line comes
        // back.
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            sent += size_t(n);
    }
}

// One deadline covers the whole line, however many chunks it takes. From "a\nb" it returns "a" and
// keeps "b" for the next call; a last piece without a newline is not returned.
std::optional<std::string> ChildProcess::ReadLine(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        pollfd ready{out_, POLLIN, 0};
        if (out_ < 0 || poll(&ready, 1, Milliseconds(SecondsLeft(deadline))) <= 0)
            return std::nullopt;
        char chunk[65536];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        buffered_.append(chunk, size_t(n));
    }
}

// Gives -1 when there is no child or, with WNOHANG, when it still runs. Exit code 3 gives 3, and
// death by SIGKILL (9) gives 137.
int ChildProcess::Reap(int options) {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, options) != pid_)
        return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A child that ended by itself keeps its id until it is reaped, so the status returned is then its
// own and not 137. Callers can tell the two apart.
int ChildProcess::Kill() {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGKILL);
    return Reap(0);
}

int ChildProcess::Terminate() {
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    return Reap(0);
}

int ChildProcess::Finish(double seconds) {
    if (in_ >= 0)
        close(in_);
    // Keeps the destructor from closing the descriptor twice and turns later writes into no-ops.
    in_ = -1;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    while (SecondsLeft(deadline) > 0) {
        // Its output is drained so a full pipe cannot hold it up.
        ReadLine(0.05);
        if (const int status = Reap(WNOHANG); status >= 0)
            return status;
    }
    // Still running at the deadline, so it is killed and the result is 137.
    return Kill();
}

SandboxProcess::SandboxProcess(const fs::path& folder) : folder_(folder) {
    process_ = std::make_unique<ChildProcess>(
        COINSTACK_SANDBOX_BINARY,
        std::vector<std::string>{"--port", "0", "--data-dir", (folder / "data").string(), "--keys",
                                 (folder / "keys.json").string()},
        folder / "sandbox.err");
    // Port 0 lets the system choose, so the address has to be read from the first line. Silence
    // for ten seconds gives an empty string, which fails the check below.
    url_ = process_->ReadLine(10).value_or("");
    if (!url_.starts_with("http://127.0.0.1:"))
        throw std::runtime_error("the sandbox did not start: '" + url_ + "'");
    client_ = std::make_unique<httplib::Client>(url_);
    client_->set_read_timeout(5, 0);
}

SandboxProcess::~SandboxProcess() {
    if (process_)
        process_->Terminate();
}

// Copies keys.json with the path's flag set. Each path has its own file name, so both can exist
// side by side.
fs::path SandboxProcess::Deployment(bool isPayCenter) const {
    json deployment = json::parse(std::ifstream(folder_ / "keys.json"));
    deployment["isPayCenter"] = isPayCenter;
    const fs::path file = folder_ / (isPayCenter ? "paycenter.json" : "gamebackend.json");
    std::ofstream(file) << deployment.dump(2);
    return file;
}

void SandboxProcess::SetFaults(const std::string& rules) {
    const auto reply = client_->Post("/_sandbox/faults", rules, "text/plain");
    if (!reply || reply->status != 200)
        throw std::runtime_error("the sandbox refused the faults " + rules);
}

void SandboxProcess::ClearFaults() {
    client_->Delete("/_sandbox/faults");
}

json SandboxProcess::OrderOf(const std::string& ref) {
    const auto reply = client_->Get("/_sandbox/orders");
    // An order lacking one of the two fields reads as "" below, so an empty reference would match
    // it.
    if (!reply || reply->status != 200 || ref.empty())
        return nullptr;
    const json list = json::parse(reply->body, nullptr, false);
    for (const json& order : list.value("orders", json::array()))
        if (order.value("order_no", "") == ref || order.value("app_order_id", "") == ref)
            return order;
    return nullptr;
}

void SandboxProcess::PayLate(const std::string& orderNo) {
    client_->Post("/checkout/" + orderNo + "/pay", "", "application/x-www-form-urlencoded");
}

GameProcess::GameProcess(const fs::path& dataDir, const fs::path& deployment,
                         const fs::path& errorFile)
    : process_(COINSTACK_BINARY,
               {"--headless", "--data-dir", dataDir.string(), "--deployment", deployment.string(),
                "--script", "-"},
               errorFile),
      errorFile_(errorFile.string()) {}

// Every line passed in needs its own newline, or "dump" would be glued to the last one.
json GameProcess::Dump(const std::string& lines) {
    process_.Write(lines + "dump\n");
    // Page loads and settles may hold a line back for their whole time limit.
    while (const auto line = process_.ReadLine(40)) {
        json parsed = json::parse(*line, nullptr, false);
        if (!IsDump(parsed))
            continue;
        for (const json& notice : parsed.value("notices", json::array()))
            if (notice.is_string())
                notices_.push_back(notice.get<std::string>());
        // A dump at game time 12.5 after 11 real seconds makes the lead 1.5. Later, smaller leads
        // do not lower it.
        lead_ = std::max(lead_, parsed.value("t", 0.0) - RealSeconds());
        return parsed;
    }
    throw std::runtime_error("the game printed no dump; its errors are in " + errorFile_);
}

double GameProcess::RealSeconds() const {
    return std::chrono::duration<double>(Clock::now() - started_).count();
}

json GameProcess::FramesUntil(const std::function<bool(const json&)>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    const auto realStart = Clock::now();
    // The first dump runs no frame, so a condition that already holds returns at once.
    json last = Dump();
    const double gameStart = last.value("t", 0.0);
    while (!done(last) && SecondsLeft(deadline) > 0) {
        const double real = std::chrono::duration<double>(Clock::now() - realStart).count();
        const double ahead = last.value("t", 0.0) - gameStart - real;
        // Having gained 0.5 game seconds in 0.3 real ones, it sleeps 0.2. When the game is behind,
        // it goes straight on.
        if (ahead > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
        last = Dump("frames 1\n");
    }
    return last;
}

json FirstOrder(const json& dump) {
    const json& orders = dump.value("orders", json::array());
    return orders.empty() ? json(nullptr) : orders.front();
}

}  // namespace purchase_kill
