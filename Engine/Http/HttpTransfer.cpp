#include "Engine/Http/HttpTransfer.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Http/CurlLibrary.h"
#include "Engine/Http/HttpForm.h"
#include "Engine/Http/HttpUrl.h"

namespace engine {
namespace {

long TimeoutMilliseconds(double seconds) {
    // A day: anything longer is a unit mistake, and libcurl reads 0 as "never time out".
    constexpr double kLongest = 24.0 * 3600 * 1000;
    return static_cast<long>(std::clamp(std::ceil(seconds * 1000), 1.0, kLongest));
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "HTTP/1.1 500 Internal Server Error": the phrase follows the code; HTTP/2 sends none.
std::string_view ReasonPhrase(std::string_view statusLine) {
    const size_t code = statusLine.find(' ');
    if (code == std::string_view::npos)
        return {};
    const size_t phrase = statusLine.find(' ', code + 1);
    if (phrase == std::string_view::npos)
        return {};
    return Trim(statusLine.substr(phrase + 1));
}

bool NamesMatch(const std::string& name, const char* wanted) {
    return strcasecmp(name.c_str(), wanted) == 0;
}

}  // namespace

HttpState ClassifyTransfer(CURLcode code, bool connected) {
    if (code == CURLE_OK)
        return HttpState::Finished;
    if (code == CURLE_OPERATION_TIMEDOUT)
        return connected ? HttpState::TimedOut : HttpState::ConnectionTimedOut;
    return HttpState::Error;
}

HttpTransfer::HttpTransfer(HttpRequestId id, const HttpRequest& request, HttpHandlePool& handles)
    : id_(id),
      method_(request.method),
      maxBodyBytes_(request.maxResponseBytes),
      handles_(handles),
      easy_(handles.Take()) {}

HttpTransfer::~HttpTransfer() {
    // The MIME body and header list must outlive the easy handle's options that point at them.
    handles_.Give(easy_);
    Curl().mime_free(mime_);
    Curl().slist_free_all(headers_);
}

std::unique_ptr<HttpTransfer> HttpTransfer::Create(HttpRequestId id, HttpRequest& request,
                                                   const HttpUrl& url, HttpHandlePool& handles,
                                                   std::string& problem) {
    std::unique_ptr<HttpTransfer> transfer(new HttpTransfer(id, request, handles));
    problem =
        transfer->easy_ ? transfer->Configure(request, url) : "libcurl could not make a handle";
    if (!problem.empty())
        return nullptr;
    return transfer;
}

std::string HttpTransfer::Configure(HttpRequest& request, const HttpUrl& url) {
    SetCommonOptions(request);
    const bool formInQuery =
        !request.form.empty() && (request.method == "GET" || request.method == "HEAD");
    std::optional<HttpUrl> queried;
    if (formInQuery) {
        queried = url.WithQuery(HttpForm::UrlEncoded(request.form));
        if (!queried)
            return "the form does not fit in the URL's query";
    }
    Check(Curl().easy_setopt(easy_, CURLOPT_URL, (queried ? *queried : url).Text().c_str()));
    if (!formInQuery && !SetBody(request))
        return "libcurl refused a multipart form part";
    SetMethod(request.method);
    if (!SetHeaders(request))
        return "out of memory while building headers";
    if (setupError_ != CURLE_OK)
        return Curl().easy_strerror(setupError_);
    return {};
}

void HttpTransfer::SetCommonOptions(const HttpRequest& request) {
    Check(Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L));
    Check(Curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_));
    // Redirects are reported, never followed: a 3xx must not carry signed requests elsewhere.
    Check(Curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L));
    Check(Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https"));
    Check(Curl().easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    Check(Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L));
    Check(Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L));
    Check(
        Curl().easy_setopt(easy_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
    // Loopback plain http must stay on this machine even when the environment names a proxy.
    Check(Curl().easy_setopt(easy_, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1"));
    Check(
        Curl().easy_setopt(easy_, CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(request.timeoutSeconds)));
    Check(Curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody));
    Check(Curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this));
    Check(Curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader));
    Check(Curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this));
    Check(Curl().easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &HttpTransfer::OnConnected));
    Check(Curl().easy_setopt(easy_, CURLOPT_PREREQDATA, this));
    // Refuses an announced oversize body early; the write callback still guards chunked ones.
    if (maxBodyBytes_ > 0 &&
        maxBodyBytes_ < static_cast<size_t>(std::numeric_limits<curl_off_t>::max()))
        Check(Curl().easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE,
                                 static_cast<curl_off_t>(maxBodyBytes_)));
}

bool HttpTransfer::SetBody(HttpRequest& request) {
    if (!request.form.empty() && HttpForm::NeedsMultipart(request.form)) {
        mime_ = HttpForm::Multipart(easy_, request.form);
        if (!mime_)
            return false;
        Check(Curl().easy_setopt(easy_, CURLOPT_MIMEPOST, mime_));
        hasBody_ = true;
    } else if (!request.form.empty()) {
        SetPostBody(HttpForm::UrlEncoded(request.form));
    } else if (request.rawBody) {
        SetPostBody(std::move(*request.rawBody));
    }
    return true;
}

void HttpTransfer::SetPostBody(std::string body) {
    // Kept here, where it outlives the handle's use of it, so libcurl sends it without a copy of
    // its own; with the size given it is binary-safe rather than stopping at a NUL.
    postBody_ = std::move(body);
    Check(Curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(postBody_.size())));
    Check(Curl().easy_setopt(easy_, CURLOPT_POSTFIELDS, postBody_.data()));
    hasBody_ = true;
}

void HttpTransfer::SetMethod(const std::string& method) {
    if (method == "HEAD") {
        Check(Curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L));
        return;
    }
    if (method == "POST" && !hasBody_)
        SetPostBody("");
    const bool libcurlsOwn = method == "POST" || (method == "GET" && !hasBody_);
    if (!libcurlsOwn)
        Check(Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str()));
}

bool HttpTransfer::SetHeaders(const HttpRequest& request) {
    bool typed = false;
    bool expects = false;
    for (const auto& [name, value] : request.headers) {
        typed = typed || NamesMatch(name, "Content-Type");
        expects = expects || NamesMatch(name, "Expect");
        // "Name:" would tell libcurl to drop the header; "Name;" sends it empty.
        if (!AddHeader(value.empty() ? name + ";" : name + ": " + value))
            return false;
    }
    // libcurl would label a raw body as a form; the caller's own type, or none, is the truth.
    if (request.rawBody && !typed && !AddHeader("Content-Type:"))
        return false;
    // Waiting for "100 Continue" costs a round trip, or a whole second with servers that skip it.
    if (!expects && !AddHeader("Expect:"))
        return false;
    Check(Curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_));
    return true;
}

bool HttpTransfer::AddHeader(const std::string& line) {
    curl_slist* extended = Curl().slist_append(headers_, line.c_str());
    if (!extended)
        return false;
    headers_ = extended;
    return true;
}

void HttpTransfer::Check(CURLcode code) {
    if (setupError_ == CURLE_OK)
        setupError_ = code;
}

size_t HttpTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    std::string& body = transfer.response_.body;
    // libcurl's size limit trusts Content-Length; a chunked body has none, so count here.
    if (bytes > transfer.maxBodyBytes_ - body.size()) {
        transfer.failure_ = "response body exceeded the cap of " +
                            std::to_string(transfer.maxBodyBytes_) + " bytes";
        return 0;
    }
    try {
        body.append(data, bytes);
    } catch (...) {
        transfer.failure_ = "out of memory while receiving the body";
        return 0;
    }
    return bytes;
}

size_t HttpTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& transfer = *static_cast<HttpTransfer*>(self);
    const size_t bytes = size * count;
    transfer.headerBytes_ += bytes;
    if (transfer.headerBytes_ > kMaxHeaderBytes) {
        transfer.failure_ =
            "response headers exceeded the cap of " + std::to_string(kMaxHeaderBytes) + " bytes";
        return 0;
    }
    try {
        transfer.OnHeaderLine(std::string_view(data, bytes));
    } catch (...) {
        transfer.failure_ = "out of memory while receiving headers";
        return 0;
    }
    return bytes;
}

int HttpTransfer::OnConnected(void* self, char*, char*, int, int) {
    // Also called for a reused connection, which reports no connect time of its own.
    static_cast<HttpTransfer*>(self)->connected_ = true;
    return CURL_PREREQFUNC_OK;
}

void HttpTransfer::OnHeaderLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line starts a new answer (after a 1xx), whose headers replace the old.
        response_.headers.clear();
        response_.statusText = ReasonPhrase(line);
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return;
    response_.headers.emplace_back(std::string(line.substr(0, colon)),
                                   std::string(Trim(line.substr(colon + 1))));
}

std::string HttpTransfer::Description() const {
    // The URL libcurl was given, which is the checked one (with a GET form's query).
    char* url = nullptr;
    Curl().easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &url);
    return method_ + " " + HttpUrl::Redacted(url ? url : "");
}

std::string HttpTransfer::ErrorText(CURLcode code) const {
    if (!failure_.empty())
        return failure_;
    if (code == CURLE_FILESIZE_EXCEEDED)
        return "response body exceeded the cap of " + std::to_string(maxBodyBytes_) + " bytes";
    if (errorBuffer_[0] != '\0')
        return errorBuffer_;
    return Curl().easy_strerror(code);
}

HttpResponse HttpTransfer::Finish(CURLcode code) {
    curl_off_t connectMicroseconds = 0;
    Curl().easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connectMicroseconds);
    Curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response_.statusCode);
    response_.state = ClassifyTransfer(code, connected_ || connectMicroseconds > 0);
    if (response_.state == HttpState::Finished) {
        if (response_.statusText.empty())
            response_.statusText = StandardReasonPhrase(response_.statusCode);
    } else {
        // A half-received body is no answer; keeping it would invite parsing it.
        response_.errorText = ErrorText(code);
        response_.body.clear();
    }
    return std::move(response_);
}

}  // namespace engine
