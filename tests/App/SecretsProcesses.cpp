/*
 * Starts the sandbox server and the game as child processes whose output and errors go to files,
 * so that a test can read them while the child is still running. The arguments are laid out before
 * fork, and the child then only redirects its descriptors and executes the program. LiveGame is
 * also fed through a pipe: Send writes script lines, WaitForLines polls for their effect, and
 * Finish closes the pipe and collects the result. In both classes a pid_ of -1 means there is no
 * child to signal or wait for, which keeps a reaped process number from being used again.
 */
#include "SecretsProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// Reads the file from its start on each call, so polling sees whatever has been written by then. A
// file the child has not created yet reads as empty.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Follows the shell's convention: an exit code is given as it is, and death by a signal as 128
// plus its number, so SIGKILL (9) gives 137.
int StatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The pointers lead into the strings themselves, so the vector must outlive the exec call and must
// not change after this. The closing null is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Standard output and error go to the files; fd, when given, becomes standard input.
void Redirect(const std::filesystem::path& out, const std::filesystem::path& err, int in) {
    // The copy that dup2 makes does not inherit close-on-exec, so the pipe's read end lives on as
    // descriptor 0 in the new program although the original was opened with O_CLOEXEC.
    if (in >= 0)
        dup2(in, 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
}

}  // namespace

SandboxProcess::SandboxProcess(const std::filesystem::path& dataDir,
                               const std::filesystem::path& keys, const std::filesystem::path& logs,
                               const std::vector<std::string>& faults)
    : out_(logs / "sandbox.out"), err_(logs / "sandbox.err") {
    std::vector<std::string> args = {COINSTACK_SANDBOX_BINARY, "--data-dir", dataDir.string(),
                                     "--keys", keys.string()};
    // Each fault gets an option of its own, so two faults "a" and "b" become --fault a --fault b.
    for (const std::string& fault : faults) {
        args.emplace_back("--fault");
        args.push_back(fault);
    }
    std::vector<char*> argv = Pointers(args);
    pid_ = fork();
    if (pid_ == 0) {
        Redirect(out_, err_, -1);
        execv(COINSTACK_SANDBOX_BINARY, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
}

// An address counts only once its newline is there, so a half-written line is never returned. The
// file is polled every 10 ms for up to ten seconds, and that full time passes if the child ends
// without printing a line.
std::string SandboxProcess::WaitForAddress() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const std::string out = Slurp(out_);
        if (const auto end = out.find('\n'); end != std::string::npos)
            return out.substr(0, end);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// Blocks until the child has ended. The first call reaps it, and later calls, the destructor's
// included, return -1 and signal nothing.
int SandboxProcess::Stop() {
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return StatusOf(status);
}

std::string SandboxProcess::Output() const {
    return Slurp(out_);
}

std::string SandboxProcess::Log() const {
    return Slurp(err_);
}

LiveGame::LiveGame(const std::vector<std::string>& args, const std::filesystem::path& temporary,
                   const std::filesystem::path& logs)
    : out_(logs.string() + ".out"), err_(logs.string() + ".err") {
    std::vector<std::string> argvTexts = {COINSTACK_BINARY};
    argvTexts.insert(argvTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts;
    // The inherited TMPDIR is left out before the new one is added, because with two entries of
    // one name a lookup could return the old one.
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 7) != "TMPDIR=")
            envTexts.emplace_back(*e);
    envTexts.push_back("TMPDIR=" + temporary.string());
    std::vector<char*> argv = Pointers(argvTexts), envp = Pointers(envTexts);
    int pipeFds[2];
    // Close-on-exec keeps the write end out of the programs started by fork and exec. If the game
    // held a copy of it, closing input_ would not bring end of file and Finish would wait forever.
    // When no pipe can be made, pid_ and input_ stay -1 and no game is started.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        Redirect(out_, err_, pipeFds[0]);
        execve(COINSTACK_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    close(pipeFds[0]);
    input_ = pipeFds[1];
}

// A game that was not finished is killed rather than asked to quit, then reaped so that no zombie
// remains.
LiveGame::~LiveGame() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0)
        close(input_);
}

void LiveGame::Send(const std::string& lines) {
    size_t sent = 0;
    while (input_ >= 0 && sent < lines.size()) {
        // A write to a pipe may take only part of the data, so the loop goes on from the first
        // byte not yet sent.
        const ssize_t n = write(input_, lines.data() + sent, lines.size() - sent);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

// Reaps the game if it has quit, keeping its status for Finish.
bool LiveGame::Ended() {
    int status = 0;
    if (pid_ <= 0)
        return true;
    // With WNOHANG, waitpid returns 0 while the game is still running, so only its own pid means
    // that it was reaped.
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    status_ = StatusOf(status);
    pid_ = -1;
    return true;
}

// Counts lines, not occurrences: a line that holds the text twice adds one. The count covers the
// whole output since the start, so a caller waiting for a repeated message has to include the
// earlier ones.
bool LiveGame::WaitForLines(const std::string& text, size_t count, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::istringstream out(Slurp(out_));
        size_t found = 0;
        for (std::string line; std::getline(out, line);)
            found += line.find(text) != std::string::npos ? 1 : 0;
        if (found >= count)
            return true;
        if (std::chrono::steady_clock::now() >= until || Ended())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string LiveGame::Output() const {
    return Slurp(out_);
}

ProcessResult LiveGame::Finish() {
    // Closing the write end is what ends the script, so it has to come before the blocking wait
    // below.
    close(input_);
    input_ = -1;
    int status = 0;
    // If Ended already reaped the game, the wait is skipped and the status it stored is used.
    // Without a game that ever started, the status stays -1.
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_)
        status_ = StatusOf(status);
    pid_ = -1;
    ProcessResult result;
    result.status = status_;
    result.out = Slurp(out_);
    result.err = Slurp(err_);
    return result;
}
