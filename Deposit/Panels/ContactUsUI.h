#pragma once

#include <string>
#include <string_view>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"

// A support button: opens the player's mail program with a message that already names the
// player and the device, then closes the panel it sits on.
class ContactUsUI : public engine::Component {
    ENGINE_COMPONENT(ContactUsUI)
  public:
    static constexpr std::string_view SupportEmailBody =
        "{0}\n------------------------------\nPlease tell us how can we help you:\n";

    engine::Ref<engine::Button> contactUsBtn;

    void Awake() override;
    void OnContactUsBtn();

    // Composes the support message and hands it to the platform; the deposit panel's own
    // contact button goes the same way.
    static void SendServiceEmail(std::string_view orderRef = {});
    // The message body: who and what the player is on, then the question.
    // With an order reference, the body names it so support can find the order.
    static std::string ServiceEmailBody(std::string_view orderRef = {});
    // The mail link as the platform is asked to open it.
    static std::string ServiceEmailUrl(std::string_view orderRef = {});
    // Percent-encodes what an absolute URI cannot hold (spaces, line breaks, non-ASCII and the
    // other unsafe characters), leaving its reserved characters and existing escapes alone.
    static std::string NormaliseUri(std::string_view text);
};
