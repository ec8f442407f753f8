// What the browser says on its DevTools pipe, from a stand-in browser that writes the input as
// it stands (messages ended by NUL bytes) and quits: replies to the commands the web view sent,
// events of its tab's session, and whatever else may come.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/WebView/ChromiumBrowser.h"
#include "Engine/WebView/WebPage.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"

namespace {

FuzzFolder* folder = nullptr;

class Sink : public engine::WebPageSink {
  public:
    void OnPageEvent(engine::WebPageEvent) override {}
    void OnResult(engine::WebViewResultHandler handler, engine::WebViewResult result) override {
        if (handler)
            handler(result);
    }
};

std::string Messages() {
    return (folder->path() / "messages").string();
}

void WriteStandIn() {
    const std::string program = (folder->path() / "browser").string();
    std::ofstream(program) << "#!/bin/sh\ncat '" << Messages() << "' >&4\n";
    chmod(program.c_str(), 0700);
    engine::ChromiumBrowser::SetExecutable(program);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    folder = new FuzzFolder;
    std::atexit([] { delete folder; });
    WriteStandIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(Messages(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::ChromiumBrowser browser;
    Sink sink;
    if (!browser.Available())
        return 0;
    std::unique_ptr<engine::WebPage> page = browser.OpenPage(sink);
    page->Load("http://127.0.0.1:9/");
    page->Evaluate("1+1", [](const engine::WebViewResult&) {});
    // The stand-in quits once it has written, so the pipe ends and every message has come.
    browser.PumpUntil([&] { return !browser.running(); }, 2000);
    FUZZ_CHECK(!browser.running());
    (void)page->Frame();
    page.reset();
    return 0;
}
