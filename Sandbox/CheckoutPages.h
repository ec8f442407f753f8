#pragma once

#include <string>

#include "Sandbox/SandboxContext.h"
#include "Sandbox/Wire.h"

namespace sandbox {

// The payer's side: one checkout page per order with its amount, its channel, a Pay and a Cancel
// button; the 3-D Secure page of card orders; and the return page every checkout ends on, whose
// address holds the end marker the game watches for.
class CheckoutPages {
  public:
    explicit CheckoutPages(SandboxContext& context) : context_(context) {}

    WireReply Checkout(const std::string& orderNo);
    // "pay" or "cancel"; then on to the return page.
    WireReply Press(const std::string& orderNo, const std::string& action);
    WireReply SecureCheck(const std::string& orderNo);
    WireReply SecureCheckSubmit(const std::string& orderNo, const std::string& code);
    WireReply Done(const std::string& orderNo, const std::string& result);

  private:
    WireReply UnknownOrder(const std::string& orderNo);
    WireReply ToReturnPage(const std::string& orderNo, const std::string& result);
    std::string Summary(const Order& order);
    std::string CancelForm(const Order& order);

    SandboxContext& context_;
};

}  // namespace sandbox
