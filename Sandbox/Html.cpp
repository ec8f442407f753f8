#include "Sandbox/Html.h"

#include "Sandbox/Wire.h"

namespace sandbox {

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A page may echo what a caller sent or what an older store kept, valid or not.
    for (char c : ToValidUtf8(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string HtmlPage(std::string_view title, std::string_view body) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>";
    page += HtmlEscape(title);
    page +=
        "</title><style>"
        "body{margin:0;font-family:sans-serif;background:#f2f4f7;color:#1d2330}"
        "main{max-width:420px;margin:0 auto;padding:16px}"
        "#sandbox-mark{background:#ffcc00;color:#000;font-weight:bold;text-align:center;"
        "letter-spacing:4px;padding:8px}"
        ".card{background:#fff;border-radius:12px;padding:20px;margin-top:16px}"
        ".amount{font-size:40px;font-weight:bold;margin:8px 0}"
        ".muted{color:#667}"
        "button{display:block;width:100%;font-size:20px;padding:14px;margin-top:12px;"
        "border:0;border-radius:10px}"
        "#pay,#confirm{background:#1f6feb;color:#fff}#cancel{background:#dde1e7;color:#1d2330}"
        "input{width:100%;box-sizing:border-box;font-size:20px;padding:12px;margin-top:8px}"
        "</style></head><body><div id=\"sandbox-mark\">SANDBOX</div><main>";
    // The body goes in as markup, unescaped. Callers must pass any order or request text in it
    // through HtmlEscape first.
    page += body;
    page += "<p class=\"muted\">Test mode: no money moves.</p></main></body></html>\n";
    return page;
}

}  // namespace sandbox
