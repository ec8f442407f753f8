#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace sandbox_test {

// A real headless Chromium driven over its DevTools pipe (commands on descriptor 3, replies
// and events on 4, each message ended by a NUL), with one page attached.
class HeadlessChromium {
  public:
    // The browser's path, or empty when it is not installed.
    static std::string Find();

    HeadlessChromium(const std::string& binary, const std::filesystem::path& profile);
    ~HeadlessChromium();
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // The command's result; throws std::runtime_error on an error reply or a silent browser.
    nlohmann::json Call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                        bool onPage = true);
    // The value of a page expression.
    nlohmann::json Evaluate(const std::string& expression);
    void Navigate(const std::string& url);
    // Polls the expression until it is true; false when the time ran out.
    bool WaitFor(const std::string& expression,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    void Send(const nlohmann::json& message);
    nlohmann::json Receive(int id);

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    int nextId_ = 0;
    std::string buffer_;
    std::string session_;
};

}  // namespace sandbox_test
