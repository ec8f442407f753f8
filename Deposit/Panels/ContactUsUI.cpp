/*
 * Composes a support mail as a mailto link and has the platform open it. A press on the button
 * fetches the reference of an unanswered order, the body gathers player, version and device, and
 * the link adds address and subject. Encoding comes last, over the whole link, so the parts are
 * joined as plain text.
 */
#include "Deposit/Panels/ContactUsUI.h"

#include <cctype>
#include <cstdio>

#include "Deposit/Journal/Purchase.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Platform.h"
#include "Net/Config/FunctionDefine.h"
#include "Util/HelperFuncs.h"

namespace {

// Only the first marker is replaced, and a pattern without one comes back unchanged.
std::string ReplaceFirst(std::string_view pattern, std::string_view marker,
                         std::string_view value) {
    std::string out(pattern);
    if (const size_t at = out.find(marker); at != std::string::npos)
        out.replace(at, marker.size(), value);
    return out;
}

// The percent sign is left out of the list because NormaliseUri decides on it separately.
bool KeptInUri(unsigned char c) {
    static constexpr std::string_view kept = "-._~:/?#[]@!$&'()*+,;=";
    return std::isalnum(c) || kept.find(static_cast<char>(c)) != std::string_view::npos;
}

// Both hex digits must lie inside the text: a trailing "%4" is no escape, so its percent sign
// becomes "%25".
bool IsEscape(std::string_view text, size_t at) {
    return at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 1])) &&
           std::isxdigit(static_cast<unsigned char>(text[at + 2]));
}

}  // namespace

void ContactUsUI::Awake() {
    contactUsBtn = GetComponent<engine::Button>();
    if (!contactUsBtn)
        return;
    contactUsBtn->onClick.RemoveAllListeners();
    // The Ref reads as none once the component is destroyed, so a late press does nothing.
    engine::Ref<ContactUsUI> self = this;
    contactUsBtn->onClick.AddListener([self] {
        if (self)
            self->OnContactUsBtn();
    });
}

void ContactUsUI::OnContactUsBtn() {
    SendServiceEmail(Purchases::UnansweredRef());
    if (engine::Transform* parent = gameObject()->transform().parent())
        parent->gameObject()->SetActive(false);
}

std::string ContactUsUI::ServiceEmailBody(std::string_view orderRef) {
    const auto& platform = engine::Platform::Current();
    std::string info = "ID:" + std::to_string(HelperFuncs::GetUserId()) +
                       "\nVersion:" + platform.applicationVersion +
                       "\nModel:" + platform.deviceModel + "\n" + platform.operatingSystem;
    if (!orderRef.empty())
        info += "\nOrder reference:" + std::string(orderRef);
    return ReplaceFirst(SupportEmailBody, "{0}", info);
}

std::string ContactUsUI::ServiceEmailUrl(std::string_view orderRef) {
    // Without the configuration the address stays empty and the link starts "mailto:?subject=".
    const std::string email = FunctionDefine::Instance ? FunctionDefine::Instance->serverEmail : "";
    return NormaliseUri("mailto:" + email +
                        "?subject=Contact us&body=" + ServiceEmailBody(orderRef));
}

void ContactUsUI::SendServiceEmail(std::string_view orderRef) {
    engine::Platform::Current().OpenURL(ServiceEmailUrl(orderRef));
}

std::string ContactUsUI::NormaliseUri(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (KeptInUri(c) || (c == '%' && IsEscape(text, i))) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Room for the percent sign, two digits and the terminator. A space becomes "%20", a line
        // break "%0A", and a multi-byte character is escaped byte by byte.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        out += escaped;
    }
    return out;
}
