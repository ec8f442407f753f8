/*
 * Runs the HTTP client against a real server on loopback and checks what is sent, what comes back
 * and when callbacks run. Send hands a request to the client's worker and returns an id; the state
 * behind that id moves on in the background, while the callback waits until Deliver is called.
 * Tests therefore either pump Deliver until a condition holds, or watch the state alone when the
 * completion must stay queued. Server handlers run on other threads and leave what they received
 * in a mutex-guarded record for the test to read after the exchange. Bare sockets stand in for
 * peers that refuse a connection or never complete it.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Http/HttpClient.h"
#include "Support/TestServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// What a handler saw of the last request, copied out of the server's thread.
struct Seen {
    std::string method;
    std::string contentType;
    std::string body;
    // A multimap that ignores case in its keys, so lookups by header name do not depend on how the
    // client spelled it.
    httplib::Headers headers;
    // Filled from the query string and from a URL-encoded body alike, so GET and POST forms are
    // read back the same way.
    httplib::Params params;
    httplib::MultipartFormDataMap files;
};

// The loopback test server with what these tests read of it. Handlers that Stall() hang until the
// test ends (or a bound passes), which is how a server that never answers looks from the client.
// Routes go in while it runs, each test adding its own.
class ClientTestServer {
  public:
    ClientTestServer() {
        // Without it the answer's head and body wait on a delayed ACK for every reused connection.
        server_.library().set_tcp_nodelay(true);
        // Held before the server starts, so that the first handler to reach Stall() already finds
        // something to wait for.
        server_.Hold();
        server_.Start();
    }
    // Runs before the members are destroyed, so handlers still waiting in Stall() are let go
    // before server_ stops. Otherwise stopping could have to sit out the rest of their wait.
    ~ClientTestServer() { Release(); }

    httplib::Server& Routes() { return server_.library(); }
    std::string Url(const std::string& path) const { return server_.Url(path); }

    // The 10 s bound is far above the 0.3 s time-outs used with stalled routes, so the client
    // gives up long before the server answers.
    void Stall() { server_.AwaitRelease(10s); }
    void Release() { server_.Release(); }

    // For the handlers that echo: what they were sent, counted only where they record it.
    void Record(const httplib::Request& request) {
        // Handlers run on the server's threads while the test reads from its own, so the counter
        // and the record change together under one lock.
        std::lock_guard lock(mutex_);
        ++hits_;
        seen_ = Seen{request.method, request.get_header_value("Content-Type"),
                     request.body,   request.headers,
                     request.params, request.files};
    }
    // Returns a copy made under the lock; a reference would let a later request change it while
    // the test is still comparing.
    Seen LastSeen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    int Hits() {
        std::lock_guard lock(mutex_);
        return hits_;
    }

  private:
    // Guards hits_ and seen_.
    std::mutex mutex_;
    int hits_ = 0;
    Seen seen_;
    // Last, so it stops (and no handler runs) before the members above go.
    TestServer server_;
};

// Takes the port in host byte order. Port 0 is for binding and lets the kernel pick a free one.
sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Binds to a port chosen by the kernel and returns it in host byte order, or 0 if the bind failed.
uint16_t BindLoopback(int socketFd) {
    sockaddr_in address = LoopbackAddress(0);
    if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 0;
    socklen_t length = sizeof address;
    // The address passed to bind still says port 0; only the socket knows the number that was
    // assigned.
    getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A port that is bound but never listened on: connecting to it is refused with a reset.
class ClosedPort {
  public:
    ClosedPort() : socket_(socket(AF_INET, SOCK_STREAM, 0)), port_(BindLoopback(socket_)) {}
    // Keeping the socket open until here keeps the port reserved, so no other process can start
    // listening on it during the test.
    ~ClosedPort() { close(socket_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    // Must stay declared before port_: members are initialised in declaration order, and the
    // initialiser of port_ binds this socket.
    int socket_;
    uint16_t port_;
};

// A listener whose accept queue is already full. Linux drops further SYNs instead of refusing
// them, so a client's connect never completes: a dependable connection time-out on loopback.
class FullBacklogListener {
  public:
    FullBacklogListener() : listener_(socket(AF_INET, SOCK_STREAM, 0)) {
        port_ = BindLoopback(listener_);
        listen(listener_, 0);
        // With a backlog of 0 the queue holds one connection; this one completes and fills it.
        filler_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = LoopbackAddress(port_);
        // A plain blocking connect. The kernel completes the handshake by itself, so it succeeds
        // without anyone calling accept, and the connection stays in the queue.
        filled_ = connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~FullBacklogListener() {
        close(filler_);
        close(listener_);
    }
    // Tests must check this first: if the setup failed, a connect could be refused or accepted and
    // the time-out under test would never occur.
    bool Filled() const { return filled_ && port_ != 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    int listener_;
    int filler_ = -1;
    uint16_t port_ = 0;
    bool filled_ = false;
};

// Frames until `done` holds. The bound only keeps a broken build from hanging the suite.
bool PumpUntil(HttpClient& client, const std::function<bool()>& done) {
    // Longer than the 10 s a stalled handler can wait, so even an exchange held up by Stall() can
    // finish within it.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    // The condition is tested before the first Deliver, so nothing is delivered when it already
    // holds. It is tested again after each round, on the thread that runs the callbacks, which is
    // why the conditions can read plain locals.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        client.Deliver();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Waits for the worker alone, without delivering anything.
bool WaitForState(HttpClient& client, HttpRequestId id, const std::function<bool(HttpState)>& ok) {
    // Only polls the state, so a finished exchange keeps its callback queued. Tests use this to
    // line up several completions before one Deliver, or to act between the end of an exchange and
    // its delivery.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!ok(client.StateOf(id))) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Leaves the field non-binary, so its length alone decides whether the form goes out URL-encoded
// or as multipart.
HttpFormField Text(std::string name, std::string value) {
    HttpFormField field;
    field.name = std::move(name);
    field.value = std::move(value);
    return field;
}

// Repeats whole strings, not chars, because a character such as "é" takes two bytes and does not
// fit the fill constructor of std::string.
std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A binary field makes the whole form multipart whatever its length, and carries a file name and
// content type of its own.
HttpFormField Binary(std::string name, std::string value, std::string fileName,
                     std::string contentType) {
    HttpFormField field = Text(std::move(name), std::move(value));
    field.binary = true;
    field.fileName = std::move(fileName);
    field.contentType = std::move(contentType);
    return field;
}

template <typename Map>
std::string ValueOf(const Map& map, const std::string& key) {
    auto found = map.find(key);
    // The marker keeps a key that never arrived apart from one that arrived with an empty value.
    return found == map.end() ? "<missing>" : found->second;
}

// Returns the first header whose name matches, ignoring case as HTTP does, or no value if there is
// none. The optional compares directly with a string, so a missing header simply fails the
// comparison.
std::optional<std::string> HeaderOf(const HttpResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::nullopt;
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The server writes answers to sockets the client already closed (aborts, time-outs).
        std::signal(SIGPIPE, SIG_IGN);
        // The echo switch is static and so outlives the test; TearDown turns it back on.
        Log::SetEcho(false);
        auto& routes = server.Routes();
        // Shared by three routes: it records the request first, so by the time the client has its
        // answer the record is complete.
        auto record = [this](const httplib::Request& request, httplib::Response& response) {
            server.Record(request);
            response.set_header("X-Reply", "yes");
            response.set_content("hello", "text/plain");
        };
        routes.Get("/echo", record);
        routes.Post("/echo", record);
        routes.Put("/echo", record);
        // Does not record, so requests to this route leave Hits() and LastSeen() as they were.
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            server.Stall();
            response.set_content("late", "text/plain");
        });
    }
    void TearDown() override { Log::SetEcho(true); }

    // Makes the asynchronous client look synchronous: sends, pumps Deliver on this thread until
    // the callback has stored the answer, and returns it. If the wait runs out, the expectation
    // fails the test and a default response is returned so the caller can carry on.
    HttpResponse Exchange(HttpRequest request) {
        std::optional<HttpResponse> answer;
        client.Send(std::move(request), [&](const HttpResponse& response) { answer = response; });
        EXPECT_TRUE(PumpUntil(client, [&] { return answer.has_value(); }));
        return answer.value_or(HttpResponse{});
    }
    HttpResponse Get(const std::string& path, double timeoutSeconds = 30) {
        HttpRequest request;
        request.url = server.Url(path);
        request.timeoutSeconds = timeoutSeconds;
        return Exchange(std::move(request));
    }

    // Declared first so it outlives the client: in-flight exchanges end before the server does.
    ClientTestServer server;
    HttpClient client;
};

// ---- what goes on the wire ----

TEST_F(HttpClientTest, GetSendsHeadersAndFormAsQueryAndCollectsTheAnswer) {
    HttpRequest request;
    // The URL already has a query, so the form fields must be appended to it and not replace it or
    // start a second one.
    request.url = server.Url("/echo?page=2");
    request.headers = {{"X-Token", "abc"}};
    // The value holds a space, '&' and '='. Unescaped, "x y&z=1" would arrive as q cut off at '&'
    // plus an extra parameter z. The name adds a two-byte UTF-8 character.
    request.form = {Text("q", "x y&z=1"), Text("name", "J\xc3\xbcrgen")};

    HttpResponse response = Exchange(request);

    Seen seen = server.LastSeen();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(ValueOf(seen.headers, "X-Token"), "abc");
    EXPECT_EQ(ValueOf(seen.params, "page"), "2");
    EXPECT_EQ(ValueOf(seen.params, "q"), "x y&z=1");
    EXPECT_EQ(ValueOf(seen.params, "name"), "J\xc3\xbcrgen");
    EXPECT_TRUE(response.Succeeded());
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.statusText, "OK");
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(HeaderOf(response, "X-Reply"), "yes");
}

TEST_F(HttpClientTest, FormEncodingFollowsTheFields) {
    // The length is given because the first byte is a NUL, which would otherwise end the string at
    // once. The CR LF and "--" look like the start of a multipart delimiter, so the part must
    // survive content resembling its own framing.
    const std::string binary("\x00\x01\xff\r\n--x", 8);
    struct Case {
        const char* name;
        std::vector<HttpFormField> fields;
        bool multipart;
    };
    // Text stays URL-encoded up to 256 characters and the form turns multipart from 257. The 86
    // four-byte characters take 344 bytes and are still short, so counting bytes would fail that
    // case. One long or binary field switches the whole form, including the short field beside it.
    const std::vector<Case> cases = {
        {"short text", {Text("user", "ann"), Text("note", "a&b=c d")}, false},
        {"256 characters is still short", {Text("note", std::string(256, 'n'))}, false},
        {"257 characters", {Text("user", "ann"), Text("note", std::string(257, 'n'))}, true},
        {"300 characters", {Text("note", std::string(300, 'n'))}, true},
        // Characters count, not bytes: 512 bytes of two-byte characters are still short.
        {"256 two-byte characters", {Text("note", Repeated("é", 256))}, false},
        {"257 two-byte characters", {Text("note", Repeated("é", 257))}, true},
        {"86 four-byte characters", {Text("note", Repeated("😀", 86))}, false},
        {"binary",
         {Text("user", "ann"), Binary("blob", binary, "save.bin", "application/x-save")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.method = "POST";
        request.url = server.Url("/echo");
        request.form = c.fields;
        ASSERT_TRUE(Exchange(request).Succeeded());

        Seen seen = server.LastSeen();
        if (c.multipart) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test; the boundary after it is left open.
            EXPECT_EQ(seen.contentType.rfind("multipart/form-data; boundary=", 0), 0u);
            for (const HttpFormField& field : c.fields) {
                auto part = seen.files.find(field.name);
                ASSERT_NE(part, seen.files.end()) << field.name;
                EXPECT_EQ(part->second.content, field.value);
                EXPECT_EQ(part->second.filename, field.fileName);
                // Text parts are built without a content type, so there is nothing to compare for
                // them.
                if (field.binary) {
                    EXPECT_EQ(part->second.content_type, field.contentType);
                }
            }
        } else {
            EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
            for (const HttpFormField& field : c.fields)
                EXPECT_EQ(ValueOf(seen.params, field.name), field.value) << field.name;
        }
    }
}

TEST_F(HttpClientTest, RawBodyGoesAsItIsWithOnlyTheCallersContentType) {
    struct Case {
        std::string method;
        std::string body;
        std::optional<std::string> contentType;
    };
    // The JSON body contains '&' and '=', and another body has a NUL in the middle, so form
    // escaping or treating the body as a C string would show as a difference.
    const std::vector<Case> cases = {
        {"POST", R"({"coins":3,"note":"a&b=c"})", "application/json"},
        {"PUT", std::string("bin\0ary", 7), "application/octet-stream"},
        {"POST", "plain words", std::nullopt},
        {"POST", "", "application/json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.body);
        HttpRequest request;
        request.method = c.method;
        request.url = server.Url("/echo");
        request.rawBody = c.body;
        if (c.contentType)
            request.headers = {{"Content-Type", *c.contentType}};
        ASSERT_TRUE(Exchange(request).Succeeded());

        Seen seen = server.LastSeen();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.body);
        // When the caller gives no type the server must see none. libcurl adds
        // application/x-www-form-urlencoded to a POST by default, so the client has to suppress
        // that header.
        EXPECT_EQ(seen.contentType, c.contentType.value_or(""));
    }
}

// Exchanges one after another run on the same pooled libcurl handle: each must go out with its
// own method, body, headers, cap and time-out, never with what the one before it set.
TEST_F(HttpClientTest, ExchangesInTurnCarryNothingOfTheOneBefore) {
    server.Routes().Get("/slow", [this](const httplib::Request& request, httplib::Response& reply) {
        server.Record(request);
        // Twice the 0.3 s time-out of the case that runs just before it, so a time-out left over
        // on the handle would cut this answer off.
        std::this_thread::sleep_for(600ms);
        reply.set_content("slow", "text/plain");
    });
    // Starts from a fresh request each time and lets the case change only what it is about, so
    // whatever else differs on the wire was left behind by an earlier exchange.
    auto request = [&](std::string method, std::string path,
                       std::function<void(HttpRequest&)> change = {}) {
        HttpRequest r;
        r.method = std::move(method);
        r.url = server.Url(path);
        if (change)
            change(r);
        return r;
    };
    const std::string binary("\x00\x01\xff", 3);
    struct Case {
        const char* name;
        HttpRequest request;
        HttpState state;
        // The body the client should report. It stays empty for HEAD, where the server sends none,
        // and for exchanges that fail.
        std::string answer;
        // What the server saw; no method when the handler records nothing.
        std::string method;
        std::string body;
        std::string contentType;
        // Whether the X-Once header is expected. Only the first case sends it, so finding it in a
        // later one means headers were carried over.
        bool flagged = false;
        bool multipart = false;
    };
    // The order is the test: each case follows one whose settings would spoil it if they stuck.
    // The 3-byte cap is below the 5 bytes of "hello", so that exchange ends in Error, yet the
    // server did receive the request and its method is still checked.
    const std::vector<Case> cases = {
        {"HEAD with a header of its own",
         request("HEAD", "/echo",
                 [](HttpRequest& r) {
                     r.headers = {{"X-Once", "1"}};
                 }),
         HttpState::Finished, "", "HEAD", "", "", true},
        {"GET after HEAD still has a body and no header", request("GET", "/echo"),
         HttpState::Finished, "hello", "GET", "", ""},
        {"PUT with a raw body",
         request("PUT", "/echo",
                 [](HttpRequest& r) {
                     r.rawBody = "abc";
                     r.headers = {{"Content-Type", "text/plain"}};
                 }),
         HttpState::Finished, "hello", "PUT", "abc", "text/plain"},
        {"POST after PUT is a POST",
         request("POST", "/echo", [](HttpRequest& r) { r.form = {Text("a", "1")}; }),
         HttpState::Finished, "hello", "POST", "a=1", "application/x-www-form-urlencoded"},
        {"multipart",
         request("POST", "/echo",
                 [&](HttpRequest& r) {
                     r.form = {Binary("blob", binary, "b.bin", "application/x-save")};
                 }),
         HttpState::Finished, "hello", "POST", "", "", false, true},
        {"raw body after multipart is no part",
         request("POST", "/echo", [](HttpRequest& r) { r.rawBody = "raw"; }), HttpState::Finished,
         "hello", "POST", "raw", ""},
        {"a tight cap", request("GET", "/echo", [](HttpRequest& r) { r.maxResponseBytes = 3; }),
         HttpState::Error, "", "GET", "", ""},
        {"the default cap after it", request("GET", "/echo"), HttpState::Finished, "hello", "GET",
         "", ""},
        {"a short time-out",
         request("GET", "/stall", [](HttpRequest& r) { r.timeoutSeconds = 0.3; }),
         HttpState::TimedOut, "", "", "", ""},
        {"a slower answer than that time-out", request("GET", "/slow"), HttpState::Finished, "slow",
         "GET", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the exchange so the check below proves that this request reached the server.
        // Without it, a record from the previous case could pass for this one.
        const int hits = server.Hits();
        HttpResponse response = Exchange(c.request);
        EXPECT_EQ(response.state, c.state) << response.errorText;
        EXPECT_EQ(response.body, c.answer);
        if (c.method.empty())
            continue;
        ASSERT_EQ(server.Hits(), hits + 1);
        Seen seen = server.LastSeen();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.headers.count("X-Once"), c.flagged ? 1u : 0u);
        // A multipart request is checked through its parsed parts and the start of its content
        // type, as the boundary is not known in advance.
        if (!c.multipart) {
            EXPECT_EQ(seen.body, c.body);
            EXPECT_EQ(seen.contentType, c.contentType);
            continue;
        }
        EXPECT_EQ(seen.contentType.rfind("multipart/form-data; boundary=", 0), 0u);
        ASSERT_EQ(seen.files.count("blob"), 1u);
        EXPECT_EQ(seen.files.find("blob")->second.content, binary);
    }
    // Lets go of the handler that the time-out case left waiting, which the client had already
    // given up on.
    server.Release();
}

TEST_F(HttpClientTest, RefusedRequestsFailAtOnceAndNothingIsSent) {
    auto request = [&](std::function<void(HttpRequest&)> change) {
        HttpRequest r;
        r.method = "POST";
        r.url = server.Url("/echo");
        change(r);
        return r;
    };
    struct Case {
        const char* name;
        HttpRequest request;
        const char* errorFragment;
    };
    // Several URLs only look like loopback: in one the address is the beginning of a longer host
    // name, in another it is the user name and the host is 10.1.2.3. The host must therefore be
    // parsed, not matched as text. NaN needs its own check because it compares false with any
    // number, so a test such as "<= 0" lets it through.
    const std::vector<Case> cases = {
        {"plain http off loopback",
         request([](HttpRequest& r) { r.url = "http://example.invalid/pay?token=s3cret"; }),
         "plain http"},
        {"loopback name as a subdomain",
         request([](HttpRequest& r) { r.url = "http://127.0.0.1.example.invalid/"; }),
         "plain http"},
        {"loopback as user name",
         request([](HttpRequest& r) { r.url = "http://127.0.0.1@10.1.2.3/"; }), "plain http"},
        {"other scheme", request([](HttpRequest& r) { r.url = "ftp://127.0.0.1/file"; }), "scheme"},
        {"file scheme", request([](HttpRequest& r) { r.url = "file:///etc/passwd"; }), "scheme"},
        {"not a URL", request([](HttpRequest& r) { r.url = "127.0.0.1/echo"; }), "malformed"},
        {"line break in a header", request([](HttpRequest& r) {
             r.headers = {{"X-Note", "a\r\nX-Injected: 1"}};
         }),
         "line break"},
        {"bad header name", request([](HttpRequest& r) {
             r.headers = {{"X Note:", "a"}};
         }),
         "header name"},
        {"request line smuggled in the method",
         request([](HttpRequest& r) { r.method = "GET /admin HTTP/1.1\r\nX:"; }), "method"},
        {"form and raw body", request([](HttpRequest& r) {
             r.form = {Text("a", "1")};
             r.rawBody = "b";
         }),
         "not both"},
        {"no time-out", request([](HttpRequest& r) { r.timeoutSeconds = 0; }), "time-out"},
        {"time-out not a number", request([](HttpRequest& r) { r.timeoutSeconds = std::nan(""); }),
         "time-out"},
    };
    Log::Capture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<HttpResponse> answer;
        HttpRequestId id =
            client.Send(c.request, [&](const HttpResponse& response) { answer = response; });
        // Refusal is decided inside Send: the state is already final when it returns. The callback
        // still goes through Deliver, so callers see one kind of completion for refused and for
        // sent requests.
        EXPECT_EQ(client.StateOf(id), HttpState::Error);
        EXPECT_FALSE(answer) << "callbacks wait for Deliver";
        client.Deliver();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->state, HttpState::Error);
        EXPECT_NE(answer->errorText.find(c.errorFragment), std::string::npos) << answer->errorText;
    }
    // The base request points at the recording route, so a refused method, header or form that
    // went out anyway would be counted here.
    EXPECT_EQ(server.Hits(), 0);
    // The refused URL is logged without its query, which held the token.
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "POST http://example.invalid/pay"));
    EXPECT_FALSE(capture.Contains("s3cret"));
    // One of the refused methods contains CR LF, so text taken from a request must be cleaned
    // before it is logged or it would break the entry in two.
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.text.find_first_of("\r\n"), std::string::npos) << "forged log line";
}

// ---- what comes back ----

TEST_F(HttpClientTest, ErrorStatusIsStillFinishedWithItsTextAndBody) {
    server.Routes().Get("/fail", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("database on fire", "text/plain");
    });
    server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("no such coin", "text/plain");
    });
    struct Case {
        const char* path;
        long status;
        const char* text;
        const char* body;
    };
    for (const Case& c : {Case{"/fail", 500, "Internal Server Error", "database on fire"},
                          Case{"/missing", 404, "Not Found", "no such coin"}}) {
        SCOPED_TRACE(c.path);
        // Finished only says that a complete answer arrived. Whether the status is a good one is
        // told by Succeeded(), so callers have to look at both.
        HttpResponse response = Get(c.path);
        EXPECT_EQ(response.state, HttpState::Finished);
        EXPECT_FALSE(response.Succeeded());
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.statusText, c.text);
        EXPECT_EQ(response.body, c.body);
    }
}

TEST_F(HttpClientTest, RedirectIsReportedNotFollowed) {
    server.Routes().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/echo");
    });
    HttpResponse response = Get("/moved");
    EXPECT_EQ(response.state, HttpState::Finished);
    EXPECT_EQ(response.statusCode, 302);
    EXPECT_EQ(HeaderOf(response, "Location"), "/echo");
    // The target is the recording route, so following the redirect would have raised the count.
    EXPECT_EQ(server.Hits(), 0) << "the redirect target must not be requested";
}

TEST_F(HttpClientTest, BodyAboveTheCapFailsEvenWhenChunked) {
    constexpr size_t cap = 64 * 1024;
    // Builds a handler that streams the given number of bytes in chunks. With no Content-Length
    // announced, the client can notice an oversized body only by counting what arrives. The total
    // is captured by value because the provider runs after the handler has returned.
    auto chunked = [](size_t total) {
        return [total](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    // The last chunk is cut to what is left. For 65536 bytes that makes exactly 16
                    // chunks of 4096, so the body ends right on the cap.
                    const std::string chunk(std::min<size_t>(4096, total - offset), 'c');
                    return sink.write(chunk.data(), chunk.size());
                });
        };
    };
    server.Routes().Get("/chunked-huge", chunked(1 << 20));
    server.Routes().Get("/chunked-exact", chunked(cap));
    server.Routes().Get("/sized-huge", [](const httplib::Request&, httplib::Response& response) {
        // One byte over the cap, where the streamed body of 1048576 bytes is sixteen times over.
        // Together with the exact case this fixes the limit as inclusive.
        response.set_content(std::string(cap + 1, 's'), "application/octet-stream");
    });
    struct Case {
        const char* path;
        HttpState state;
        size_t bodySize;
    };
    for (const Case& c :
         {Case{"/chunked-huge", HttpState::Error, 0}, Case{"/sized-huge", HttpState::Error, 0},
          Case{"/chunked-exact", HttpState::Finished, cap}}) {
        SCOPED_TRACE(c.path);
        HttpRequest request;
        request.url = server.Url(c.path);
        request.maxResponseBytes = cap;
        HttpResponse response = Exchange(request);
        EXPECT_EQ(response.state, c.state);
        // A failed exchange reports an empty body; the part received before the cap was hit is not
        // handed on.
        EXPECT_EQ(response.body.size(), c.bodySize);
        if (c.state == HttpState::Error) {
            EXPECT_EQ(response.errorText, "response body exceeded the cap of 65536 bytes");
        }
    }
    EXPECT_EQ(Get("/echo").body, "hello") << "the client keeps working after an aborted body";
}

TEST_F(HttpClientTest, EndlessHeadersAreCutOff) {
    server.Routes().Get("/headers", [](const httplib::Request&, httplib::Response& response) {
        // Adds up to more than 400000 bytes of headers before any body, which the cap on the body
        // would not notice.
        for (int i = 0; i < 400; ++i)
            response.set_header("X-Filler-" + std::to_string(i), std::string(1000, 'h'));
        response.set_content("body", "text/plain");
    });
    HttpResponse response = Get("/headers");
    EXPECT_EQ(response.state, HttpState::Error);
    EXPECT_NE(response.errorText.find("headers exceeded"), std::string::npos) << response.errorText;
    EXPECT_TRUE(Get("/echo").Succeeded());
}

// ---- failures of the transport ----

TEST_F(HttpClientTest, SilentServerTimesOutOnFreshAndReusedConnections) {
    HttpResponse fresh = Get("/stall", 0.3);
    EXPECT_EQ(fresh.state, HttpState::TimedOut) << fresh.errorText;
    EXPECT_FALSE(fresh.errorText.empty());

    // A pooled connection reports no connect time of its own; it is still a connected time-out.
    ASSERT_TRUE(Get("/echo").Succeeded());
    HttpResponse reused = Get("/stall", 0.3);
    EXPECT_EQ(reused.state, HttpState::TimedOut) << reused.errorText;
}

TEST_F(HttpClientTest, ConnectionThatNeverCompletesIsAConnectionTimeOut) {
    FullBacklogListener listener;
    // Stops here if the queue could not be filled, since the exchange below would then not be
    // testing a connect that hangs.
    ASSERT_TRUE(listener.Filled());
    HttpRequest request;
    request.url = listener.Url();
    request.timeoutSeconds = 0.3;
    HttpResponse response = Exchange(request);
    // Kept apart from TimedOut, which means that a connection existed but the answer did not come
    // in time.
    EXPECT_EQ(response.state, HttpState::ConnectionTimedOut) << response.errorText;
    EXPECT_FALSE(response.errorText.empty());
}

TEST_F(HttpClientTest, RefusedConnectionIsAnErrorWithLibcurlsText) {
    ClosedPort closed;
    HttpRequest request;
    request.url = closed.Url();
    HttpResponse response = Exchange(request);
    EXPECT_EQ(response.state, HttpState::Error);
    // Leaves out the first letter so that both "Connection" and "connect" match, as the exact
    // wording belongs to libcurl.
    EXPECT_NE(response.errorText.find("onnect"), std::string::npos) << response.errorText;
}

TEST_F(HttpClientTest, FailuresAreLoggedWithoutQueryOrBody) {
    server.Routes().Post("/fail", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("secret reply", "text/plain");
    });
    Log::Capture capture;
    HttpRequest failing;
    failing.method = "POST";
    // Puts one secret in the query, one in the form and one in the reply, so each of the three
    // ways into the log is covered.
    failing.url = server.Url("/fail?token=s3cret");
    failing.form = {Text("password", "hunter2")};
    ASSERT_EQ(Exchange(failing).statusCode, 500);
    // Carries the same token on a request that succeeds, which must leave no entry at all.
    ASSERT_TRUE(Get("/echo?token=s3cret").Succeeded());

    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "POST " + server.Url("/fail")));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "500 Internal Server Error"));
    EXPECT_FALSE(capture.Contains("/echo")) << "successes are not failures";
    for (const char* secret : {"s3cret", "hunter2", "secret reply"})
        EXPECT_FALSE(capture.Contains(secret)) << secret;
}

// ---- delivery, ownership and lifetime ----

TEST_F(HttpClientTest, CallbacksRunOnlyInDeliverOnItsThreadInFinishingOrder) {
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    bool inDeliver = false;
    bool ranOutsideDeliver = false;
    // Makes callbacks that log their name, their thread and whether Deliver was running. The name
    // is copied because the callback outlives this call; the rest is shared by reference with the
    // test.
    auto note = [&](std::string name) {
        return [&, name](const HttpResponse&) {
            ranOutsideDeliver = ranOutsideDeliver || !inDeliver;
            order.push_back(name);
            threads.push_back(std::this_thread::get_id());
        };
    };
    HttpRequest slow;
    slow.url = server.Url("/stall");
    HttpRequest fast;
    fast.url = server.Url("/echo");
    // Sent first but finished last: the route stalls until the release below, which comes only
    // after the fast one has ended. Sending order and finishing order therefore differ, and the
    // expected order can only come from the latter.
    HttpRequestId slowId = client.Send(slow, note("slow"));
    HttpRequestId fastId = client.Send(fast, note("fast"));
    ASSERT_TRUE(WaitForState(client, fastId, IsFinal));
    server.Release();
    ASSERT_TRUE(WaitForState(client, slowId, IsFinal));
    EXPECT_TRUE(order.empty()) << "nothing may run before Deliver";
    // InFlight drops on delivery, not when the worker is done, so waiting for 0 also means waiting
    // for the callbacks.
    EXPECT_EQ(client.InFlight(), 2u) << "undelivered completions are still in flight";

    inDeliver = true;
    client.Deliver();
    inDeliver = false;
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
    EXPECT_FALSE(ranOutsideDeliver);
    for (std::thread::id thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(client.InFlight(), 0u);
    // The id still answers with its final state after the callback has run.
    EXPECT_EQ(client.StateOf(slowId), HttpState::Finished);
}

TEST_F(HttpClientTest, ManyExchangesEachCompleteOnceWithTheirOwnAnswer) {
    server.Routes().Get("/id", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_param_value("n"), "text/plain");
    });
    constexpr int count = 40;
    std::vector<int> calls(count, 0);
    std::vector<std::string> bodies(count);
    for (int n = 0; n < count; ++n) {
        HttpRequest request;
        request.url = server.Url("/id");
        request.form = {Text("n", std::to_string(n))};
        // The number is captured by value, since the loop variable has moved on by the time the
        // callback runs. Calls and bodies are kept per number, so a mixed-up answer and a double
        // delivery both show.
        client.Send(request, [&, n](const HttpResponse& response) {
            ++calls[n];
            bodies[n] = response.body;
        });
    }
    ASSERT_TRUE(PumpUntil(client, [&] { return client.InFlight() == 0; }));
    for (int n = 0; n < count; ++n) {
        EXPECT_EQ(calls[n], 1) << n;
        EXPECT_EQ(bodies[n], std::to_string(n));
    }
}

TEST_F(HttpClientTest, CallbackMaySendAndDeliverWithoutReordering) {
    std::vector<std::string> order;
    auto note = [&](std::string name) {
        return [&order, name](const HttpResponse&) { order.push_back(name); };
    };
    HttpRequest request;
    request.url = server.Url("/echo");
    // Runs inside a Deliver and uses the client again from there. The wait for "third" also needs
    // the worker to make progress meanwhile, so the client must not hold a lock the worker needs
    // while it runs callbacks.
    HttpRequestId first = client.Send(request, [&](const HttpResponse&) {
        order.push_back("first");
        HttpRequestId third = client.Send(request, note("third"));
        EXPECT_TRUE(WaitForState(client, third, IsFinal));
        // A nested frame must neither deadlock nor run "third" ahead of "second".
        client.Deliver();
    });
    ASSERT_TRUE(WaitForState(client, first, IsFinal));
    // Sent once "first" has ended but before anything is delivered, so the queue holds "first" and
    // then "second" when pumping starts. "third" can only join behind them.
    HttpRequestId second = client.Send(request, note("second"));
    ASSERT_TRUE(WaitForState(client, second, IsFinal));
    ASSERT_TRUE(PumpUntil(client, [&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(HttpClientTest, ExpiredOwnerDropsTheCallback) {
    struct Case {
        const char* name;
        bool expireWhileOnTheWire;
    };
    for (const Case& c :
         {Case{"expired before delivery", false}, Case{"expired before it finished", true}}) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_shared<int>(0);
        auto survivor = std::make_shared<int>(0);
        bool ownedRan = false;
        bool survivorRan = false;
        HttpRequest request;
        request.url = server.Url("/echo");
        // The client must hold the owner without keeping it alive. With a shared reference,
        // resetting the local pointer would expire nothing and the callback would run.
        HttpRequestId id = client.Send(
            request, [&](const HttpResponse&) { ownedRan = true; }, owner);
        client.Send(
            request, [&](const HttpResponse&) { survivorRan = true; }, survivor);
        if (c.expireWhileOnTheWire)
            owner.reset();
        ASSERT_TRUE(WaitForState(client, id, IsFinal));
        // The second case has already let go of its owner, so this only matters for the first: the
        // exchange is over but its callback is still queued.
        owner.reset();
        // Waits for the count and not for a callback, because the dropped one never runs. It must
        // still leave the in-flight count.
        ASSERT_TRUE(PumpUntil(client, [&] { return client.InFlight() == 0; }));
        EXPECT_FALSE(ownedRan);
        EXPECT_TRUE(survivorRan) << "a live owner keeps its callback";
    }
}

TEST_F(HttpClientTest, AbortEndsTheExchangeAsAborted) {
    HttpRequest stalled;
    stalled.url = server.Url("/stall");
    std::vector<HttpState> states;
    auto collect = [&](const HttpResponse& response) { states.push_back(response.state); };

    HttpRequestId onTheWire = client.Send(stalled, collect);
    // Waits until the worker has taken the request up, so that this abort interrupts a running
    // exchange. The second one is aborted right after Send, at whatever stage it has reached.
    ASSERT_TRUE(
        WaitForState(client, onTheWire, [](HttpState s) { return s == HttpState::Processing; }));
    client.Abort(onTheWire);
    HttpRequestId justSent = client.Send(stalled, collect);
    client.Abort(justSent);
    // An aborted exchange still completes through Deliver, so each callback runs once and its
    // caller learns of the abort.
    ASSERT_TRUE(PumpUntil(client, [&] { return states.size() == 2; }));

    EXPECT_EQ(states, (std::vector<HttpState>{HttpState::Aborted, HttpState::Aborted}));
    EXPECT_EQ(client.StateOf(onTheWire), HttpState::Aborted);
    EXPECT_EQ(client.StateOf(justSent), HttpState::Aborted);
    // An id this client has not handed out reads as Initial and is not an error.
    EXPECT_EQ(client.StateOf(12345), HttpState::Initial);
    server.Release();
    EXPECT_TRUE(Get("/echo").Succeeded()) << "aborting leaves the client working";
}

TEST_F(HttpClientTest, AbortAfterTheEndChangesNothing) {
    std::vector<HttpState> states;
    HttpRequest request;
    request.url = server.Url("/echo");
    HttpRequestId id = client.Send(
        request, [&](const HttpResponse& response) { states.push_back(response.state); });
    ASSERT_TRUE(WaitForState(client, id, IsFinal));
    // Falls between the end of the exchange and its delivery; the call after the pump falls behind
    // both. Neither may change the final state or cause a second callback.
    client.Abort(id);
    ASSERT_TRUE(PumpUntil(client, [&] { return !states.empty(); }));
    client.Abort(id);
    client.Deliver();
    EXPECT_EQ(states, (std::vector<HttpState>{HttpState::Finished}));
}

TEST_F(HttpClientTest, ThrowingCallbackIsLoggedAndDeliveryGoesOn) {
    Log::Capture capture;
    bool laterRan = false;
    HttpRequest request;
    request.url = server.Url("/echo");
    HttpRequestId first =
        client.Send(request, [](const HttpResponse&) { throw std::runtime_error("boom"); });
    // An int is not a std::exception, so a handler for that type alone would let it escape from
    // Deliver. It has no message to log either, hence the separate wording checked below.
    HttpRequestId second = client.Send(request, [](const HttpResponse&) { throw 42; });
    client.Send(request, [&](const HttpResponse&) { laterRan = true; });
    ASSERT_TRUE(WaitForState(client, first, IsFinal));
    ASSERT_TRUE(WaitForState(client, second, IsFinal));
    // The third callback runs only if neither exception ended the delivery for good.
    ASSERT_TRUE(PumpUntil(client, [&] { return laterRan; }));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "non-standard"));
}

// Stands outside the fixture because the client has to be destroyed in the middle of the test, and
// so repeats the signal setup and the stalled route.
TEST(HttpClientLifetime, DestructionWithExchangesInFlightRunsNoCallbackAndFreesThem) {
    std::signal(SIGPIPE, SIG_IGN);
    // Declared outside the inner block so it outlives the client. The stall is not released before
    // the server goes, so the client is destroyed while its requests are still unanswered.
    ClientTestServer server;
    server.Routes().Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
        server.Stall();
        response.set_content("late", "text/plain");
    });
    auto captured = std::make_shared<int>(0);
    // Atomic so that a callback wrongly run on the worker's thread would still be counted
    // properly.
    std::atomic<int> calls = 0;
    {
        HttpClient client;
        HttpRequest request;
        request.url = server.Url("/stall");
        HttpRequestId first = client.Send(request, [&, captured](const HttpResponse&) { ++calls; });
        ASSERT_TRUE(
            WaitForState(client, first, [](HttpState s) { return s == HttpState::Processing; }));
        // More requests behind the one known to be running, so destruction meets exchanges at
        // different stages.
        for (int i = 0; i < 5; ++i)
            client.Send(request, [&, captured](const HttpResponse&) { ++calls; });
        // Refused on the spot, so it is already final but undelivered. Destruction must drop such
        // queued completions without running them as well.
        HttpRequest refused;
        refused.url = "http://example.invalid/";
        client.Send(refused, [&, captured](const HttpResponse&) { ++calls; });
    }
    EXPECT_EQ(calls, 0);
    // Each callback held a copy of the pointer. A count of 1 means only the local one is left, so
    // no callback leaked.
    EXPECT_EQ(captured.use_count(), 1) << "every callback was destroyed with the client";
}

}  // namespace
}  // namespace engine
