/*
 * Checks how the sandbox server copes with callers that send requests slowly, in part or
 * malformed. RawSocket writes exact bytes over plain TCP, so a test can leave a request
 * unfinished, trickle it or break its framing, then read the answer until the server hangs up. The
 * tests with a live server look at its answers, its deadline and its listen queue; the last one
 * calls FrameRequest directly on byte strings, with no server or socket involved.
 */
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "Sandbox/RequestFraming.h"
#include "SandboxFixture.h"

namespace sandbox_test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A caller no HTTP client would be: it writes what the test says, when the test says.
class RawSocket {
  public:
    // A failed connect does not throw; it only leaves connected() false, so a test has to check
    // that before it sends.
    explicit RawSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawSocket() { ::close(fd_); }
    // The destructor closes fd_, so a copy would close the same descriptor twice.
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a connection the server has closed into a false result;
    // without it SIGPIPE would end the whole test process. A partial write counts as false too and
    // is not continued.
    bool Send(std::string_view text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // Everything the sandbox sends until it closes the connection, or until the wait ends;
    // closed() tells which.
    std::string ReadUntilClosed(std::chrono::milliseconds wait) {
        std::string received;
        const auto end = SteadyClock::now() + wait;
        while (SteadyClock::now() < end) {
            pollfd in{fd_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now());
            // At least 1 ms: the rest of the wait is cut to whole milliseconds, so 0.4 ms would
            // become 0 and make the loop spin, and a negative value would make poll wait without
            // limit. A time-out or an error goes back to the loop's own time check.
            if (::poll(&in, 1, static_cast<int>(std::max<int64_t>(1, left.count()))) <= 0)
                continue;
            char block[4096];
            const ssize_t n = ::recv(fd_, block, sizeof block, 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed. The flag is set only here, so a failed Send() alone does not show in
            // closed().
            if (n <= 0) {
                closed_ = true;
                break;
            }
            received.append(block, static_cast<size_t>(n));
        }
        return received;
    }
    bool closed() const { return closed_; }

  private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
};

class SlowClientsTest : public SandboxTest {};

TEST_F(SlowClientsTest, APlainRequestIsAnsweredWhileFortySlowClientsHangOn) {
    constexpr int kSlow = 40;
    // Held by pointer because a RawSocket can be neither copied nor moved.
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawSocket>(server_->Port()));
        ASSERT_TRUE(slow.back()->connected());
        // Without the blank line that ends the head, the request stays open.
        ASSERT_TRUE(slow.back()->Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    // More slow callers than the server has workers, each still inside its request's deadline
    // and sending a header line now and then: none of them may keep a plain caller waiting.
    httplib::Client plain(server_->BaseUrl());
    // Two seconds is well below the fixture's ten-second request deadline, so a plain call that
    // had to wait for the slow ones to be cut off would time out here.
    plain.set_connection_timeout(2, 0);
    plain.set_read_timeout(2, 0);
    for (int round = 0; round < 3; ++round) {
        for (auto& socket : slow)
            ASSERT_TRUE(socket->Send("X-Slow: " + std::to_string(round) + "\r\n"));
        const auto answered = plain.Get("/");
        ASSERT_TRUE(answered) << "round " << round;
        EXPECT_EQ(answered->status, 200);
        EXPECT_NE(answered->body.find("SANDBOX"), std::string::npos);
    }
    // And each slow caller is still served once its request is whole.
    for (auto& socket : slow)
        ASSERT_TRUE(socket->Send("Connection: close\r\n\r\n"));
    // "Connection: close" makes the server hang up after its answer, which ends each read early;
    // otherwise forty reads of 5 s could take 200 s.
    for (auto& socket : slow) {
        const std::string answer = socket->ReadUntilClosed(5s);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer.substr(0, 80);
    }
}

TEST_F(SlowClientsTest, ARequestNotWholeWithinItsDeadlineIsCutOffHoweverSteadilyItTrickles) {
    // Start() passes the deadline to the server, so the one SetUp() started has to be replaced.
    requestDeadline_ = 600ms;
    Start();
    struct Case {
        const char* what;
        std::string opening;
        std::string trickle;
    };
    // Neither request can become whole by itself: the headers never get their blank line, and the
    // body promises 100 bytes but gets one about every 100 ms, some 18 in the 1800 ms the loop
    // runs.
    const std::vector<Case> cases = {
        {"headers", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Slow: 1\r\n"},
        {"a body", "POST /api/v1/pay/merchant HTTP/1.1\r\nContent-Length: 100\r\n\r\n", "a"},
    };
    for (const auto& c : cases) {
        RawSocket socket(server_->Port());
        ASSERT_TRUE(socket.Send(c.opening)) << c.what;
        // A byte well inside any per-read time-out, for three times the deadline.
        std::string answer;
        int sent = 0;
        const auto start = SteadyClock::now();
        while (SteadyClock::now() - start < 1800ms && !socket.closed()) {
            if (socket.Send(c.trickle))
                ++sent;
            // Sets the pace as well as collecting the answer: it waits up to 100 ms for the server
            // and returns at once when the connection closes.
            answer += socket.ReadUntilClosed(100ms);
        }
        EXPECT_TRUE(socket.closed()) << c.what;
        // About six sends fit into 600 ms. Asking for three shows that the caller was still
        // sending when it was cut off, with room for a slow machine.
        EXPECT_GE(sent, 3) << c.what;
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 408")) << c.what << ": " << answer;
        EXPECT_NE(answer.find("did not arrive whole within 600 ms"), std::string::npos) << answer;
    }
    // Nothing of it reached a service.
    EXPECT_TRUE(server_->Orders().All().empty());
}

TEST_F(SlowClientsTest, TheListenQueueHoldsMoreThanAFewCallersConnectingAtOnce) {
    // The kernel tells a listening socket's queue length through its diagnostics socket, which
    // ss reads: "LISTEN 0 1024 127.0.0.1:PORT ...", the third field.
    const std::string command =
        "ss -ltnH 'sport = :" + std::to_string(server_->Port()) + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    // When ss is missing, its error text goes to /dev/null and no line is read, so the test is
    // skipped. The pipe is closed before this because the skip returns from the test.
    if (!read)
        GTEST_SKIP() << "ss (iproute2) is not there to read the queue length";
    std::istringstream fields(line);
    std::string state;
    // The starting values and a failed parse both stay below 128, so an unexpected line fails the
    // check rather than passing it.
    long queued = -1, backlog = -1;
    fields >> state >> queued >> backlog;
    EXPECT_EQ(state, "LISTEN");
    EXPECT_GE(backlog, 128) << line;
}

TEST_F(SlowClientsTest, AnUnreadableBodyIsRefusedWith400AndTheReason) {
    struct Case {
        const char* what;
        std::string request;
        const char* reason;
    };
    // Its Content-Length is right (16 bytes), so the framing accepts this body and only the gzip
    // decoding can refuse it.
    const std::string junk = "this is not gzip";
    const std::vector<Case> cases = {
        {"bad chunking",
         "POST /api/v1/pay/merchant HTTP/1.1\r\nConnection: close\r\n"
         "Transfer-Encoding: chunked\r\n\r\n"
         "zz\r\nabc\r\n0\r\n\r\n",
         "a chunk size is no hex number"},
        {"junk gzip",
         "POST /api/v1/pay/merchant HTTP/1.1\r\nConnection: close\r\n"
         "Content-Type: application/x-www-form-urlencoded"
         "\r\nContent-Encoding: gzip\r\nContent-Length: " +
             std::to_string(junk.size()) + "\r\n\r\n" + junk,
         "does not decode as its Content-Encoding gzip says"},
    };
    for (const auto& c : cases) {
        RawSocket socket(server_->Port());
        ASSERT_TRUE(socket.Send(c.request)) << c.what;
        const std::string answer = socket.ReadUntilClosed(5s);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << c.what << ": " << answer;
        EXPECT_NE(answer.find(c.reason), std::string::npos) << c.what << ": " << answer;
    }
}

TEST(RequestFramingTest, FindsWhereARequestEndsOrWhyItIsRefused) {
    using State = sandbox::Framing::State;
    struct Case {
        const char* what;
        std::string received;
        State state;
        size_t length;  // Complete: 0 for all that was received
        int status;     // Refused
    };
    const std::string get = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    // The lower-case header name here and the capital in "Chunked" below check that letter case
    // does not matter in either.
    const std::string post = "POST /p HTTP/1.1\r\ncontent-length: 5\r\n\r\n";
    const std::string chunked = "POST /p HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n";
    // Hex 100001 is 1048577, one byte over 1 MiB, the same size as in the Content-Length case;
    // both are refused on the announced size, before any of the body is there. In the chunk of
    // size 2, the "c" stands where the line end should be. With a second GET behind the first, the
    // length covers only the first, so the rest is left for the next request.
    const std::vector<Case> cases = {
        {"a head cut short", "GET / HTTP/1.1\r\nHost: a\r\n", State::NeedMore, 0, 0},
        {"a GET", get, State::Complete, 0, 0},
        {"a GET and the next behind it", get + get, State::Complete, get.size(), 0},
        {"a body cut short", post + "abc", State::NeedMore, 0, 0},
        {"a body and the next request", post + "abcde" + get, State::Complete, post.size() + 5, 0},
        {"chunks", chunked + "3;x=y\r\nabc\r\n0\r\n\r\n", State::Complete, 0, 0},
        {"chunks with a trailer", chunked + "1\r\na\r\n0\r\nX-T: 1\r\n\r\n", State::Complete, 0, 0},
        {"chunks cut short", chunked + "3\r\nab", State::NeedMore, 0, 0},
        {"a chunk size that is no number", chunked + "zz\r\nabc\r\n0\r\n\r\n", State::Refused, 0,
         400},
        {"a chunk longer than its size", chunked + "2\r\nabc\r\n0\r\n\r\n", State::Refused, 0, 400},
        {"chunks past the cap", chunked + "100001\r\n", State::Refused, 0, 413},
        {"a length past the cap", "POST /p HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n",
         State::Refused, 0, 413},
        {"a length with junk", "POST /p HTTP/1.1\r\nContent-Length: 5x\r\n\r\n", State::Refused, 0,
         400},
        {"two lengths", "POST /p HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
         State::Refused, 0, 400},
        {"a length and chunks",
         "POST /p HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
         State::Refused, 0, 400},
        {"another transfer coding", "POST /p HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n",
         State::Refused, 0, 400},
        {"a head past the cap", "GET / HTTP/1.1\r\nX: " + std::string(70'000, 'a'), State::Refused,
         0, 431},
    };
    for (const auto& c : cases) {
        const auto framing = sandbox::FrameRequest(c.received, {});
        EXPECT_EQ(framing.state, c.state) << c.what;
        if (c.state == State::Complete) {
            // The length is compared only for whole requests, and the status and reason only for
            // refused ones; for NeedMore the state alone counts.
            EXPECT_EQ(framing.length, c.length ? c.length : c.received.size()) << c.what;
        }
        if (c.state == State::Refused) {
            EXPECT_EQ(framing.status, c.status) << c.what;
            EXPECT_FALSE(framing.reason.empty()) << c.what;
        }
    }
}

}  // namespace
}  // namespace sandbox_test
