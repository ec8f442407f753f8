#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/WebView/ChromiumBrowser.h"
#include "Support/TempDir.h"

namespace {

// A browser that writes the given messages on its DevTools pipe and quits.
class StandInBrowser {
  public:
    explicit StandInBrowser(const std::string& messages) {
        const auto file = dir_.path() / "messages";
        std::ofstream(file, std::ios::binary) << messages;
        const std::string program = (dir_.path() / "browser").string();
        std::ofstream(program) << "#!/bin/sh\ncat '" << file.string() << "' >&4\n";
        chmod(program.c_str(), 0700);
        engine::ChromiumBrowser::SetExecutable(program);
    }
    ~StandInBrowser() { engine::ChromiumBrowser::SetExecutable(""); }

  private:
    TempDir dir_{"devtools"};
};

std::string Message(const std::string& json) {
    return json + std::string(1, '\0');
}

// Members of another type than the browser's own: each used to escape the
// pump as an exception, taking the messages after it and the frame's web-view deliveries along.
TEST(DevToolsMessages, AMessageOfTheWrongShapeIsSkippedAndTheNextOneStillRead) {
    engine::Log::SetEcho(false);
    const char* hostile[] = {
        R"({"method":"Page.loadEventFired","sessionId":5,"params":{}})",
        R"({"method":"Target.detachedFromTarget","params":{"sessionId":[1]}})",
        R"({"id":1,"error":{"message":7}})",
        R"({"id":1,"result":{"targetId":false}})",
        // The tab's reply comes as the browser quits: the command it leads to cannot go out.
        R"({"id":1,"result":{"targetId":"T1"}})",
    };
    for (const char* message : hostile) {
        // The browser's version reply (the second command it is sent) ends its start.
        StandInBrowser standIn(Message(message) + Message(R"({"id":2,"result":{}})"));
        engine::ChromiumBrowser browser;
        ASSERT_TRUE(browser.Available()) << message;
        EXPECT_TRUE(browser.Busy()) << message;
        EXPECT_NO_THROW(browser.PumpUntil([&] { return !browser.running(); }, 2000)) << message;
        // Had the reply been lost, the browser would count as one that quit while starting and
        // never be tried again.
        EXPECT_TRUE(browser.Available()) << "the reply after it was not read: " << message;
    }
}

// A browser that wrote its answers and quit before it was sent anything: the write fails, but
// what it wrote must still be read, or its start counts as a browser that quit while starting.
TEST(DevToolsMessages, WhatABrowserWroteBeforeItQuitIsReadThoughTheWriteFails) {
    engine::Log::SetEcho(false);
    engine::Log::Capture log;
    int toBrowser[2], fromBrowser[2];
    ASSERT_EQ(pipe(toBrowser), 0);
    ASSERT_EQ(pipe(fromBrowser), 0);
    const std::string answers = Message(R"({"id":2,"result":{"product":"StandIn/1"}})");
    ASSERT_EQ(write(fromBrowser[1], answers.data(), answers.size()),
              static_cast<ssize_t>(answers.size()));
    close(fromBrowser[1]);
    close(toBrowser[0]);

    engine::ChromiumBrowser browser;
    browser.Connect(fromBrowser[0], toBrowser[1]);
    EXPECT_TRUE(browser.PumpUntil([&] { return !browser.running(); }, 2000));
    EXPECT_FALSE(browser.Busy());
    EXPECT_TRUE(log.Contains("StandIn/1 started"));
    EXPECT_FALSE(log.Contains("quit while starting"));
}

}  // namespace
