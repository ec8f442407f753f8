/*
 * Holds the address and script rules of one checkout page. DeBase64JS has to run once, before a
 * script is used; the checks then match addresses by plain, case-sensitive substring.
 */
#include "Deposit/WebCheckout/WebCheckoutParams.h"

#include "Util/HelperFuncs.h"

void WebCheckoutParams::DeBase64JS() {
    if (!javascripts)
        return;
    for (JavaScript& entry : *javascripts)
        entry.script = HelperFuncs::Base64StringToString(entry.script).value_or("");
}

// One marker found anywhere in the address is enough. Without a marker list no address ends the
// checkout.
bool WebCheckoutParams::CheckChargeEnd(const std::string& address) const {
    if (address.empty() || !sub_string)
        return false;
    for (const std::string& marker : *sub_string)
        if (address.find(marker) != std::string::npos)
            return true;
    return false;
}

std::string WebCheckoutParams::CheckEvaluateJavaScript(const std::string& address) const {
    if (!javascripts)
        return "";
    // List order matters: the first entry whose marker occurs in the address wins, even if its
    // script is empty.
    for (const JavaScript& entry : *javascripts)
        if (address.find(entry.sub_string) != std::string::npos)
            return entry.script;
    return "";
}

std::string WebCheckoutParams::JavaScriptsToString() const {
    std::string text;
    if (!javascripts)
        return text;
    for (const JavaScript& entry : *javascripts)
        text += " <size=36><color=#ff0000ff>sub_string=" + entry.sub_string +
                "</color></size>\nscript=" + entry.script + "\n";
    return text;
}
