/*
 * Lets a script press the buttons of the checkout page and reports the page's state. Both press
 * commands go through one routine, which checks the line, finds the canvas through its global
 * instance, picks a button and hands it to the host to click. The dump only reads that same canvas
 * and also works when there is none.
 */
#include "App/Headless/CheckoutCommands.h"

#include <string>

#include "App/GameHost.h"
#include "App/Headless/ScriptRunner.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/GameObject.h"

namespace {

// The close a player can see: the developer panel's in the desktop path, else the page's.
engine::GameObject* CloseButton(WebCheckoutCanvas& canvas) {
    if (canvas.browserMode && canvas.gob_Editor)
        return canvas.gob_Editor->Find("Close");
    return canvas.gob_MobilePlatform ? canvas.gob_MobilePlatform->Find("Close") : nullptr;
}

CommandResult PressCheckout(GameHost& host, const ScriptLine& line, bool commit) {
    // Both words of the command name are counted, so exactly two means that no argument follows.
    if (line.words.size() != 2)
        return CommandResult::Failed(commit ? "expected 'press checkout-commit'"
                                            : "expected 'press checkout-close'");
    WebCheckoutCanvas* canvas = WebCheckoutCanvas::Instance;
    if (!canvas || !canvas->Shown())
        return CommandResult::Failed("the checkout is not shown");
    if (commit && !canvas->browserMode)
        return CommandResult::Failed("the checkout is in the game: only the desktop path commits");
    engine::GameObject* button = commit ? canvas->gob_Editor->Find("Commit") : CloseButton(*canvas);
    if (!button)
        return CommandResult::Failed("the checkout has no such button");
    return host.FrameIfFine(host.ClickObject(button));
}

}  // namespace

nlohmann::ordered_json CheckoutDump() {
    const WebCheckoutCanvas* canvas = WebCheckoutCanvas::Instance;
    const bool shown = canvas && canvas->Shown();
    std::string url;
    // The web view's own address wins, even while the canvas is not shown. Before there is a web
    // view, the address in checkoutParams stands in, but only while shown; otherwise the text
    // stays empty.
    if (canvas && canvas->webView)
        url = canvas->webView->Url();
    else if (shown && canvas->checkoutParams)
        url = canvas->checkoutParams->url;
    // Each key is present even without a canvas, with false, 0 or empty text as its value.
    return {{"shown", shown},
            {"url", url},
            {"buyStatus", canvas ? canvas->buyStatus : 0},
            {"editor", shown && canvas->gob_Editor && canvas->gob_Editor->activeSelf()},
            {"browserMode", canvas && canvas->browserMode}};
}

void AddCheckoutCommands(ScriptRunner& runner) {
    GameHost& host = runner.host();
    runner.AddCommand("press checkout-close",
                      [&host](const ScriptLine& l) { return PressCheckout(host, l, false); });
    runner.AddCommand("press checkout-commit",
                      [&host](const ScriptLine& l) { return PressCheckout(host, l, true); });
}
