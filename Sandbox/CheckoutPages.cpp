/*
 * Builds the pages and redirects a payer passes through. Checkout and SecureCheck show a form
 * while the order is open; Press and SecureCheckSubmit act on the answer, and the payer is
 * redirected to the return page, whose content Done builds. An order that has already ended skips
 * the forms and goes straight to that redirect. The state lives in the context's order store,
 * which is asked again on each request that shows or changes an order.
 */
#include "Sandbox/CheckoutPages.h"

#include <cstdio>

#include "Sandbox/Html.h"

namespace sandbox {
namespace {

// An unlisted channel is shown under its own name.
std::string ChannelTitle(const std::string& channel) {
    if (channel == "paypal")
        return "PayPal";
    if (channel == "cash_app")
        return "Cash App";
    if (channel == "credit_card")
        return "Credit card";
    return channel;
}

std::string Dollars(double amount) {
    char text[64];
    // 4.5 gives $4.50; Summary adds the currency code after it.
    std::snprintf(text, sizeof text, "$%.2f", amount);
    return text;
}

// These words also travel as the result in the return address. ToReturnPage compares with the
// exact text "not finished", so a change of that wording has to be made in both places.
std::string StateText(OrderState state) {
    switch (state) {
        case OrderState::PaySuccess:
            return "paid";
        case OrderState::PayCancel:
            return "cancelled";
        case OrderState::PayFailed:
            return "declined";
        default:
            return "not finished";
    }
}

}  // namespace

WireReply CheckoutPages::UnknownOrder(const std::string& orderNo) {
    WireReply reply;
    reply.status = 404;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = HtmlPage("Unknown order", "<div class=\"card\"><h1>Unknown order</h1><p>" +
                                               HtmlEscape(orderNo) + "</p></div>");
    return reply;
}

// Escapes the order's texts itself, so the pages append the result as ready HTML.
std::string CheckoutPages::Summary(const Order& order) {
    return "<p class=\"muted\">Pay with <span id=\"channel\">" +
           HtmlEscape(ChannelTitle(order.channel)) + "</span></p><div class=\"amount\" " +
           "id=\"amount\">" + HtmlEscape(Dollars(order.amount)) + " " + HtmlEscape(order.currency) +
           "</div><p class=\"muted\">Order <span id=\"order\">" + HtmlEscape(order.orderNo) +
           "</span></p>";
}

std::string CheckoutPages::CancelForm(const Order& order) {
    return "<form method=\"post\" action=\"/checkout/" + HtmlEscape(order.orderNo) +
           "/cancel\"><button id=\"cancel\" type=\"submit\">Cancel</button></form>";
}

WireReply CheckoutPages::Checkout(const std::string& orderNo) {
    const auto order = context_.orders().FindByOrderNo(orderNo);
    if (!order)
        return UnknownOrder(orderNo);
    // An ended order gets no buttons, only the redirect with its result.
    if (!IsOpen(order->state))
        return ToReturnPage(orderNo, StateText(order->state));
    std::string body = "<div class=\"card\">" + Summary(*order);
    body += "<form method=\"post\" action=\"/checkout/" + HtmlEscape(order->orderNo) +
            "/pay\"><button id=\"pay\" type=\"submit\">Pay</button></form>";
    body += CancelForm(*order) + "</div>";
    WireReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = HtmlPage("Checkout", body);
    return reply;
}

WireReply CheckoutPages::Press(const std::string& orderNo, const std::string& action) {
    const auto order = context_.orders().FindByOrderNo(orderNo);
    if (!order)
        return UnknownOrder(orderNo);
    // Anything but the exact word "pay" counts as a cancel.
    const OrderState target = action == "pay" ? OrderState::PaySuccess : OrderState::PayCancel;
    // A second press, or a press on an order that has ended, changes nothing.
    context_.orders().Finish(orderNo, target, context_.NowSeconds());
    // Read again to report what the store really holds: pressing Pay on a cancelled order still
    // gives "cancelled". The earlier copy serves only when the second lookup finds nothing.
    const auto now = context_.orders().FindByOrderNo(orderNo);
    return ToReturnPage(orderNo, StateText(now ? now->state : order->state));
}

WireReply CheckoutPages::SecureCheck(const std::string& orderNo) {
    const auto order = context_.orders().FindByOrderNo(orderNo);
    if (!order)
        return UnknownOrder(orderNo);
    if (!IsOpen(order->state))
        return ToReturnPage(orderNo, StateText(order->state));
    std::string body = "<div class=\"card\"><h1>3-D Secure</h1>" + Summary(*order);
    // Orders without stored card digits leave this line out.
    if (!order->cardLast4.empty())
        body += "<p class=\"muted\">Card ending in <span id=\"last4\">" +
                HtmlEscape(order->cardLast4) + "</span></p>";
    body += "<form method=\"post\" action=\"/checkout/" + HtmlEscape(order->orderNo) +
            "/3ds\"><label for=\"code\">Code sent to your phone (any digits in the sandbox)"
            "</label><input id=\"code\" name=\"code\" inputmode=\"numeric\" autocomplete=\"off\">"
            "<button id=\"confirm\" type=\"submit\">Confirm</button></form>";
    body += CancelForm(*order) + "</div>";
    WireReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = HtmlPage("3-D Secure", body);
    return reply;
}

// One to 12 digits count as a confirmation, so 123456 goes on to Press as a payment. An empty code
// or 12a leads back to SecureCheck, which shows the form again if the order is still open.
WireReply CheckoutPages::SecureCheckSubmit(const std::string& orderNo, const std::string& code) {
    const bool digits = !code.empty() && code.size() <= 12 &&
                        code.find_first_not_of("0123456789") == std::string::npos;
    if (!digits)
        return SecureCheck(orderNo);
    return Press(orderNo, "pay");
}

WireReply CheckoutPages::ToReturnPage(const std::string& orderNo, const std::string& result) {
    WireReply reply;
    // 303 makes the browser fetch the return page with GET even after a posted form, so reloading
    // that page does not post the form again.
    reply.status = 303;
    reply.contentType = "text/html; charset=utf-8";
    // "not finished" becomes "open", which keeps a space out of the address. The order number goes
    // in as it is; every caller has found it in the store first.
    reply.location = context_.baseUrl() + SandboxContext::kEndMarker + "?order=" + orderNo +
                     "&result=" + (result == "not finished" ? std::string("open") : result);
    return reply;
}

// Shows the two texts it is given without asking the store, so the order's actual state has to be
// read there.
WireReply CheckoutPages::Done(const std::string& orderNo, const std::string& result) {
    WireReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = HtmlPage("Checkout finished",
                          "<div class=\"card\"><h1 id=\"result\">" + HtmlEscape(result) +
                              "</h1><p class=\"muted\">Order " + HtmlEscape(orderNo) +
                              "</p><p>You can go back to the game.</p></div>");
    return reply;
}

}  // namespace sandbox
