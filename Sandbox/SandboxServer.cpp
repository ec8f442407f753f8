#include "Sandbox/SandboxServer.h"

#include <httplib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "Engine/Core/Log.h"
#include "Engine/Crypto/SecureRandom.h"
#include "Sandbox/CheckoutPages.h"
#include "Sandbox/Connections.h"
#include "Sandbox/FaultList.h"
#include "Sandbox/Front.h"
#include "Sandbox/GameBackend.h"
#include "Sandbox/Html.h"
#include "Sandbox/OrderStore.h"
#include "Sandbox/PayCenter.h"
#include "Sandbox/SandboxContext.h"
#include "Sandbox/TestHooks.h"

namespace sandbox {
namespace {

// A connection occupies a thread while it is served, and a delayed or hanging request keeps its
// thread for the whole wait. With 24 such requests held at once, no other is answered.
constexpr size_t kServerThreads = 24;
constexpr size_t kBlockBytes = 64u << 10;

// One request the front has read whole, for the HTTP library: it reads from the bytes and writes
// to the socket, within the answer's deadline.
class RequestStream : public httplib::Stream {
  public:
    explicit RequestStream(const Front::Request& request) : request_(request) {}

    bool is_readable() const override { return at_ < request_.bytes.size(); }
    bool is_writable() const override { return WaitWritable(); }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, request_.bytes.size() - at_);
        std::copy_n(request_.bytes.data() + at_, n, ptr);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    // The library writes an answer's head and body apart; held together they leave in one
    // segment, and the caller wakes once.
    ssize_t write(const char* ptr, size_t size) override {
        pending_.append(ptr, size);
        if (pending_.size() >= kFlushBytes && !Flush())
            return -1;
        return static_cast<ssize_t>(size);
    }
    // Sends what is held; false when the socket failed or the answer's deadline passed.
    bool Flush() {
        size_t sent = 0;
        while (sent < pending_.size()) {
            const ssize_t n =
                ::send(request_.fd, pending_.data() + sent, pending_.size() - sent, MSG_NOSIGNAL);
            if (n >= 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitWritable())
                return false;
        }
        pending_.clear();
        return true;
    }
    // The library asks for both ends at every request; the front learnt them once, and it
    // listens on 127.0.0.1 alone.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = request_.peerIp;
        port = request_.peerPort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = request_.localPort;
    }
    socket_t socket() const override { return request_.fd; }

  private:
    bool WaitWritable() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            request_.writeDeadline - std::chrono::steady_clock::now());
        pollfd out{request_.fd, POLLOUT, 0};
        return left.count() > 0 && ::poll(&out, 1, static_cast<int>(left.count())) > 0 &&
               (out.revents & POLLOUT);
    }
    static constexpr size_t kFlushBytes = 64u << 10;
    const Front::Request& request_;
    size_t at_ = 0;
    std::string pending_;
};

// The HTTP library's parsing, routing and writing, fed by the front.
class HttpServer : public httplib::Server {
  public:
    // True when the connection stays open for another request.
    bool Serve(const Front::Request& request) {
        AwaitParked();
        RequestStream stream(request);
        bool closed = false;
        const bool written = process_request(stream, false, closed, nullptr);
        // What the library wrote before it gave up (a cut answer) still goes out.
        return stream.Flush() && written && !closed;
    }

    // The library's content providers stop as soon as it does not count itself running, and it
    // counts itself running only inside its own accept loop. That loop is parked on an event
    // descriptor that never becomes readable, so it accepts nothing. The first request waits
    // for it to get there, not the start.
    void Park() {
        const int never = ::eventfd(0, EFD_CLOEXEC);
        if (never < 0)
            throw std::runtime_error("Sandbox: cannot start the HTTP library");
        idle_interval_usec_ = 100'000;
        svr_sock_ = never;
        new_task_queue = [] { return new httplib::ThreadPool(1); };
        parked_ = std::thread([this] { listen_after_bind(); });
    }
    void Unpark() {
        // A loop stopped before it got there would start afterwards and never end.
        if (parked_.joinable())
            AwaitParked();
        stop();
        if (parked_.joinable())
            parked_.join();
    }

  private:
    void AwaitParked() {
        if (parkedRunning_.load(std::memory_order_acquire))
            return;
        while (!is_running())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        parkedRunning_.store(true, std::memory_order_release);
    }

    std::thread parked_;
    std::atomic<bool> parkedRunning_{false};
};

enum class BodyRead { Whole, TooLarge, Unreadable };

// The body as it arrived. Read through the content reader, so a form is held to the body cap
// alone and not to the HTTP library's much smaller limit on URL-encoded forms.
BodyRead ReadBody(const httplib::Request& req, const httplib::ContentReader* reader,
                  WireRequest& wire) {
    if (!reader)
        return BodyRead::Whole;
    if (req.is_multipart_form_data()) {
        const bool whole = (*reader)(
            [&](const httplib::MultipartFormData& field) {
                wire.params.emplace_back(field.name, "");
                return true;
            },
            [&](const char* data, size_t size) {
                if (!wire.params.empty())
                    wire.params.back().second.append(data, size);
                return true;
            });
        return whole ? BodyRead::Whole : BodyRead::Unreadable;
    }
    // A compressed body may open up past the cap.
    const bool whole = (*reader)([&](const char* data, size_t size) {
        wire.body.append(data, size);
        return wire.body.size() <= SandboxServer::kMaxBodyBytes;
    });
    if (!wire.contentType.starts_with("application/json"))
        wire.params = ParsePairs(wire.body, true);
    if (wire.body.size() > SandboxServer::kMaxBodyBytes)
        return BodyRead::TooLarge;
    return whole ? BodyRead::Whole : BodyRead::Unreadable;
}

// Why a body could not be read, for the caller.
std::string UnreadableReason(const httplib::Request& req) {
    const std::string encoding = req.get_header_value("Content-Encoding");
    if (!encoding.empty() && encoding != "identity")
        return "the body cannot be read: it does not decode as its Content-Encoding " +
               ToValidUtf8(encoding) + " says";
    return "the body cannot be read whole";
}

// The request as the services read it, or the HTTP refusal.
std::optional<WireRequest> ReadWire(const httplib::Request& req,
                                    const httplib::ContentReader* reader, const std::string& api,
                                    httplib::Response& res) {
    WireRequest wire;
    wire.isGet = req.method == "GET";
    wire.api = api;
    wire.contentType = req.get_header_value("Content-Type");
    if (wire.isGet) {
        const size_t question = req.target.find('?');
        // The clients escape nothing but "&" in a query, so a "+" stays a "+".
        if (question != std::string::npos)
            wire.params = ParsePairs(std::string_view(req.target).substr(question + 1), false);
    }
    const BodyRead read = ReadBody(req, reader, wire);
    if (read == BodyRead::Whole)
        return wire;
    res.status = read == BodyRead::TooLarge ? 413 : 400;
    const std::string error =
        read == BodyRead::TooLarge ? "the body is larger than 1 MiB" : UnreadableReason(req);
    res.set_content(DumpJson(nlohmann::json{{"error", error}}), "application/json");
    return std::nullopt;
}

// The answer's text is moved into the response, not copied: on the busiest paths it is written
// out already.
void Send(WireReply reply, httplib::Response& res) {
    res.status = reply.status;
    if (!reply.location.empty())
        res.set_header("Location", reply.location);
    res.body = reply.document ? reply.Serialise() : std::move(reply.body);
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", reply.contentType);
}

}  // namespace

struct SandboxServer::Impl {
    explicit Impl(Options& options)
        : orders(options.dataDir / "orders.db"),
          context(options.keys, orders, options.clock),
          backend(context),
          payCenter(context),
          pages(context) {}

    void Routes();
    void ServeApi(const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader* reader, bool isPayCenter);
    void Deliver(const std::optional<Fault>& fault, WireReply reply, const httplib::Request& req,
                 httplib::Response& res);
    void Huge(const Fault& fault, httplib::Response& res);
    // Waits that long, or until the server stops; false when it stopped.
    bool Wait(std::chrono::milliseconds span);
    void Start(int port, std::chrono::milliseconds requestDeadline);
    void Stop();

    OrderStore orders;
    SandboxContext context;
    GameBackend backend;
    PayCenter payCenter;
    CheckoutPages pages;
    FaultList faults;
    HttpServer server;
    std::unique_ptr<Front> front;
    int port = 0;
    std::string baseUrl;
    std::mutex stopMutex;
    std::condition_variable stopped;
    bool stopping = false;
};

bool SandboxServer::Impl::Wait(std::chrono::milliseconds span) {
    std::unique_lock lock(stopMutex);
    // The predicate is tested before sleeping and after each wake-up, so a stop that came earlier
    // ends the wait at once and a spurious wake-up does not end it.
    return !stopped.wait_for(lock, span, [&] { return stopping; });
}

void SandboxServer::Impl::ServeApi(const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader* reader, bool isPayCenter) {
    const std::string api = req.matches[1];
    const auto wire = ReadWire(req, reader, api, res);
    if (!wire)
        return;
    const auto fault = faults.Take(api);
    WireReply reply = isPayCenter ? payCenter.Handle(*wire) : backend.Handle(*wire);
    // An answer may come written out already; a fault on its content needs its document.
    if (fault && fault->ChangesContent() && !reply.document &&
        reply.contentType == "application/json") {
        auto document = nlohmann::ordered_json::parse(reply.body, nullptr, false);
        if (!document.is_discarded())
            reply.document = std::move(document);
    }
    if (fault && fault->ChangesContent() && reply.document)
        ApplyContentFault(*fault, *reply.document, isPayCenter, context.Now());
    Deliver(fault, std::move(reply), req, res);
}

void SandboxServer::Impl::Deliver(const std::optional<Fault>& fault, WireReply reply,
                                  const httplib::Request& req, httplib::Response& res) {
    Send(std::move(reply), res);
    if (!fault)
        return;
    switch (fault->kind) {
        case FaultKind::Delay:
            Wait(std::chrono::milliseconds(fault->number));
            break;
        case FaultKind::Status:
            res.status = static_cast<int>(fault->number);
            res.set_content("sandbox fault: HTTP " + fault->value, "text/plain");
            break;
        case FaultKind::Reset:
            ResetConnection(req.local_port, req.remote_port);
            break;
        case FaultKind::Hang:
            // Never answered: held until the server stops.
            Wait(std::chrono::hours(1));
            ResetConnection(req.local_port, req.remote_port);
            break;
        case FaultKind::Garbage:
            res.set_content("\x89<not json>" + engine::SecureRandom::Bytes(48), "application/json");
            break;
        case FaultKind::Truncate: {
            const std::string full = std::move(res.body);
            // A body set on the answer would be sent in place of the provider's.
            res.body.clear();
            res.set_content_provider(full.size(), "application/json",
                                     [full](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(full.data(), full.size() / 2);
                                         return false;
                                     });
            break;
        }
        case FaultKind::Huge:
        case FaultKind::ChunkedHuge:
            Huge(*fault, res);
            break;
        default:
            break;
    }
}

// Streams a body of the requested size from one repeated block, so even a very large answer needs
// only 64 KiB here. The JSON it opens is never closed, so it does not parse at any size.
void SandboxServer::Impl::Huge(const Fault& fault, httplib::Response& res) {
    const size_t total = static_cast<size_t>(fault.number);
    res.body.clear();
    // Shared, because the providers outlive this call and may be copied along with the response.
    auto block = std::make_shared<std::string>(kBlockBytes, ' ');
    block->replace(0, 9, "{\"data\":\"");
    if (fault.kind == FaultKind::Huge) {
        res.set_content_provider(total, "application/json",
                                 [block, total](size_t offset, size_t, httplib::DataSink& sink) {
                                     // Called again with a growing offset until the total is
                                     // reached. A total of 100000 goes out as 65536 and then 34464
                                     // bytes.
                                     const size_t n = std::min(block->size(), total - offset);
                                     return sink.write(block->data(), n);
                                 });
        return;
    }
    // Without a Content-Length the client cannot tell the size in advance; it has to count while
    // reading.
    res.set_chunked_content_provider(
        "application/json", [block, total](size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                sink.done();
                return true;
            }
            return sink.write(block->data(), std::min(block->size(), total - offset));
        });
}

void SandboxServer::Impl::Routes() {
    auto get = [this](bool isPayCenter) {
        return [this, isPayCenter](const httplib::Request& req, httplib::Response& res) {
            ServeApi(req, res, nullptr, isPayCenter);
        };
    };
    // Taking a content reader leaves the body unread until ReadBody asks for it.
    auto post = [this](bool isPayCenter) {
        return [this, isPayCenter](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
            ServeApi(req, res, &reader, isPayCenter);
        };
    };
    // The pay center's prefix is the longer one, so it is matched first.
    server.Get(R"(/api/v1/(.*))", get(true));
    server.Post(R"(/api/v1/(.*))", post(true));
    server.Get(R"(/api/(.*))", get(false));
    server.Post(R"(/api/(.*))", post(false));
    server.Get(SandboxContext::kEndMarker, [this](const httplib::Request& req, auto& res) {
        Send(pages.Done(req.get_param_value("order"), req.get_param_value("result")), res);
    });
    // The pattern takes a single path segment, so the longer checkout paths below do not end up
    // here.
    server.Get(R"(/checkout/([^/]+))", [this](const httplib::Request& req, auto& res) {
        Send(pages.Checkout(req.matches[1]), res);
    });
    server.Post(R"(/checkout/([^/]+)/(pay|cancel))",
                [this](const httplib::Request& req, auto& res) {
                    Send(pages.Press(req.matches[1], req.matches[2]), res);
                });
    server.Get(R"(/checkout/([^/]+)/3ds)", [this](const httplib::Request& req, auto& res) {
        Send(pages.SecureCheck(req.matches[1]), res);
    });
    server.Post(R"(/checkout/([^/]+)/3ds)", [this](const httplib::Request& req, auto& res) {
        Send(pages.SecureCheckSubmit(req.matches[1], req.get_param_value("code")), res);
    });
    // The game probes its service's base address to tell whether it is online.
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(HtmlPage("SANDBOX", "<p>SANDBOX: test services, no money moves.</p>"),
                        "text/html; charset=utf-8");
    });
    // The hooks work on the same fault list that ServeApi takes from, so rules can change while
    // serving.
    AddTestHooks(server, faults, orders);
}

void SandboxServer::Impl::Start(int wanted, std::chrono::milliseconds requestDeadline) {
    server.set_payload_max_length(kMaxBodyBytes);
    // What failed is logged; the caller learns only that it did.
    server.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr failure) {
            std::string what = "unknown";
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            engine::Log::Warning("Sandbox: " + req.path + " failed: " + what);
            res.status = 500;
            res.set_content(R"({"error":"the request could not be served"})", "application/json");
        });
    Routes();
    server.Park();
    Front::Settings settings;
    settings.requestDeadline = requestDeadline;
    settings.workers = kServerThreads;
    settings.limits.maxBodyBytes = kMaxBodyBytes;
    front = std::make_unique<Front>(wanted, settings,
                                    [this](const Front::Request& r) { return server.Serve(r); });
    port = front->Port();
    baseUrl = "http://127.0.0.1:" + std::to_string(port);
    context.SetBaseUrl(baseUrl);
}

void SandboxServer::Impl::Stop() {
    {
        std::lock_guard lock(stopMutex);
        stopping = true;
    }
    stopped.notify_all();
    // Answers still being written end at once.
    server.Unpark();
    ShutdownConnections(port);
    front.reset();
}

SandboxServer::SandboxServer(Options options) {
    if (!options.keys.IsUsable())
        throw std::runtime_error(
            "Sandbox: the keys are unusable (the app secret and the message "
            "key must be 16, 24 or 32 bytes)");
    impl_ = std::make_unique<Impl>(options);
    if (std::string problem = impl_->faults.AddRules(options.faults); !problem.empty())
        throw std::runtime_error("Sandbox: bad fault " + problem);
    impl_->Start(options.port, options.requestDeadline);
}

// The threads use Impl's members, so they must have ended before impl_ is destroyed.
SandboxServer::~SandboxServer() {
    impl_->Stop();
}

const std::string& SandboxServer::BaseUrl() const {
    return impl_->baseUrl;
}
int SandboxServer::Port() const {
    return impl_->port;
}
void SandboxServer::SetClock(Clock clock) {
    impl_->context.SetClock(std::move(clock));
}
// The list is shared with the serving threads and lives only as long as this server.
FaultList& SandboxServer::Faults() {
    return impl_->faults;
}
OrderStore& SandboxServer::Orders() {
    return impl_->orders;
}

}  // namespace sandbox
