#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "Engine/Core/Log.h"
#include "Engine/Http/HttpClient.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// A TLS server on 127.0.0.1 whose certificate, made on the spot, nobody trusts. It takes one
// connection and answers it only if the handshake succeeds.
class UntrustedTlsServer {
  public:
    UntrustedTlsServer() {
        key_ = EVP_EC_gen("P-256");
        certificate_ = SelfSigned(key_);
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context_, certificate_);
        SSL_CTX_use_PrivateKey(context_, key_);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { ServeOne(); });
    }
    ~UntrustedTlsServer() {
        stop_ = true;
        thread_.join();
        close(listener_);
        SSL_CTX_free(context_);
        X509_free(certificate_);
        EVP_PKEY_free(key_);
    }
    bool Ready() const { return key_ && certificate_ && context_ && port_ != 0; }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/coins"; }
    bool HandshakeCompleted() const { return handshakeCompleted_; }

  private:
    static X509* SelfSigned(EVP_PKEY* key) {
        X509* certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
        return certificate;
    }

    void ServeOne() {
        pollfd waiting{listener_, POLLIN, 0};
        while (!stop_ && poll(&waiting, 1, 20) == 0) {
        }
        if (stop_)
            return;
        const int connection = accept(listener_, nullptr, nullptr);
        SSL* tls = SSL_new(context_);
        SSL_set_fd(tls, connection);
        if (SSL_accept(tls) == 1) {
            handshakeCompleted_ = true;
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            SSL_write(tls, answer.data(), static_cast<int>(answer.size()));
            SSL_shutdown(tls);
        }
        SSL_free(tls);
        close(connection);
    }

    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> handshakeCompleted_ = false;
    std::thread thread_;
};

TEST(HttpTls, UntrustedCertificateIsAnErrorAndNothingIsExchanged) {
    std::signal(SIGPIPE, SIG_IGN);
    Log::SetEcho(false);
    UntrustedTlsServer server;
    ASSERT_TRUE(server.Ready());
    std::optional<HttpResponse> answer;
    {
        HttpClient client;
        HttpRequest request;
        request.url = server.Url();
        client.Send(request, [&](const HttpResponse& response) { answer = response; });
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!answer && std::chrono::steady_clock::now() < deadline) {
            client.Deliver();
            std::this_thread::sleep_for(2ms);
        }
    }
    Log::SetEcho(true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->state, HttpState::Error);
    EXPECT_NE(answer->errorText.find("certificate"), std::string::npos) << answer->errorText;
    EXPECT_FALSE(server.HandshakeCompleted());
}

}  // namespace
}  // namespace engine
