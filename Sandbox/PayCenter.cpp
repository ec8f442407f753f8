/*
 * Answers signed payment requests. Handle first runs Check, then asks the nonce book whether the
 * request is new, and only then lets Serve pick the method for the path. Launches validate their
 * parameters, create an order in the shared store and save the reply with it, so that a later
 * launch with the same app order id can be answered by Repeat. Outcomes are reported inside the
 * JSON envelope that Ok and Refuse build.
 */
#include "Sandbox/PayCenter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "Engine/Core/Log.h"
#include "Sandbox/Packs.h"
#include "Sandbox/Signatures.h"

namespace sandbox {
namespace {

using Json = nlohmann::ordered_json;

// A missing parameter and an empty one look the same to callers; where the difference matters,
// request.Find is used directly.
std::string Text(const WireRequest& request, const char* key) {
    const std::string* text = request.Find(key);
    return text ? *text : std::string();
}

// Gives two decimals, so 5 becomes "5.00".
std::string Money(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

// On failure the caller's value is left as it was, so NewOrder can preset 0 for a missing user id.
bool ParseSeconds(const std::string& text, long long& seconds) {
    return std::from_chars(text.data(), text.data() + text.size(), seconds).ec == std::errc();
}

}  // namespace

// A request stamped 300 s ahead of the clock is accepted now and still passes 600 s later, when
// its stamp is 300 s old. With 60 s to spare, nonces are kept for 660 s.
PayCenter::PayCenter(SandboxContext& context)
    // A nonce must outlive every request that could still carry it past the timestamp check.
    : context_(context), nonces_(2 * SandboxContext::kTimestampWindow + 60) {}

WireReply PayCenter::Ok(Json data) {
    WireReply reply;
    reply.document = Json{{"info", "ok"}, {"status", 1}, {"data", std::move(data)}};
    return reply;
}

WireReply PayCenter::Refuse(int code, const std::string& message) {
    WireReply reply;
    reply.document = Json{
        {"info", ""}, {"status", 0}, {"error", {{"error_code", code}, {"error_msg", message}}}};
    return reply;
}

// The reply must already hold a document, as those from Ok and Refuse do; an existing data record
// is replaced.
WireReply PayCenter::WithData(WireReply reply, Json data) {
    (*reply.document)["data"] = std::move(data);
    return reply;
}

// The signature is verified before timestamp and nonce are looked at, so both are known to be the
// signed values. Nothing is recorded here: a request refused at this stage does not use up its
// nonce.
std::optional<WireReply> PayCenter::Check(const WireRequest& request) {
    if (request.contentType.starts_with("application/json"))
        return Refuse(kBadParameter, "send the parameters as a form or a query");
    const std::string* appKey = request.Find("app_key");
    if (!appKey || !SameSignature(context_.keys().appKey, *appKey))
        return Refuse(kUnknownAppKey, "unknown app_key");
    const std::string* signature = request.Find("signature");
    if (!signature ||
        !SameSignature(PayCenterSignature(request.params, context_.keys().appSecret), *signature)) {
        engine::Log::Info("Sandbox: refused " + request.api + ": wrong signature");
        return Refuse(kBadSignature, "the signature does not match");
    }
    long long seconds = 0;
    if (!ParseSeconds(Text(request, "timestamp"), seconds))
        return Refuse(kStaleTimestamp, "the timestamp is missing");
    if (std::fabs(static_cast<double>(seconds) - context_.Now()) > SandboxContext::kTimestampWindow)
        return Refuse(kStaleTimestamp,
                      "the timestamp is more than 300 s away from the server's clock");
    if (Text(request, "nonce").empty())
        return Refuse(kReplay, "the nonce is missing");
    return std::nullopt;
}

WireReply PayCenter::Handle(const WireRequest& request) {
    if (auto refusal = Check(request))
        return *refusal;
    const std::string nonce = Text(request, "nonce");
    auto seen =
        nonces_.Check(nonce, NonceBook::Fingerprint(request.api, request.params), context_.Now());
    if (seen.verdict == NonceBook::Verdict::Replay)
        return Refuse(kReplay, "the nonce was used by another request");
    // A retry gets the stored answer without reaching Serve, so it cannot create or change an
    // order again.
    if (seen.verdict == NonceBook::Verdict::Retry)
        return seen.answer;
    WireReply reply;
    // From here the nonce is reserved and must get an answer. A thrown std::exception, for
    // instance from the order store, therefore becomes a refusal that is recorded like any other
    // reply.
    try {
        reply = Serve(request);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Sandbox: ") + request.api + " failed: " + e.what());
        reply = Refuse(kBadParameter, "the request could not be served");
    }
    nonces_.Answer(nonce, reply);
    return reply;
}

WireReply PayCenter::Serve(const WireRequest& request) {
    const std::string& api = request.api;
    if (api == "payments/paypal")
        return LaunchWebview(request, "paypal");
    if (api == "payments/citcon_cashapp")
        return LaunchWebview(request, "cash_app");
    if (api == "payments/credit_card")
        return LaunchCard(request);
    if (api == "payments/apple_pay")
        return LaunchApplePay(request);
    if (api == "pay/merchant")
        return Merchant(request);
    if (api == "client/orders/query")
        return Query(request);
    return Refuse(kUnknownPath, "unknown path " + api);
}

std::string PayCenter::CheckOrderParams(const WireRequest& request, double& amount) {
    if (Text(request, "app_order_id").empty())
        return "app_order_id is missing";
    if (Text(request, "currency") != "USD")
        return "the currency must be USD";
    const std::string text = Text(request, "amount");
    // The whole text must be a number, so "5.00x" is refused. from_chars also accepts "inf" and
    // "nan", which the isfinite test keeps out.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), amount);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(amount) ||
        amount <= 0)
        return "the amount must be a positive number";
    // The pack id is optional, but one that is sent must exist. Text that is no number leaves id
    // at 0, which no pack has.
    if (const std::string* chargeId = request.Find("charge_id")) {
        int id = 0;
        std::from_chars(chargeId->data(), chargeId->data() + chargeId->size(), id);
        if (!FindPack(id))
            return "charge_id is none of the shop's packs";
    }
    return {};
}

// Expects a request that passed CheckOrderParams, which is why the currency can be fixed here. A
// missing charge_id or app_user_id is stored as 0. The order starts as Paying, a state that Finish
// can still end.
Order PayCenter::NewOrder(const WireRequest& request, const std::string& channel, double amount) {
    Order order;
    order.appOrderId = Text(request, "app_order_id");
    order.service = "paycenter";
    order.channel = channel;
    int chargeId = 0;
    const std::string id = Text(request, "charge_id");
    std::from_chars(id.data(), id.data() + id.size(), chargeId);
    order.chargeId = chargeId;
    order.amount = amount;
    order.currency = "USD";
    order.state = OrderState::Paying;
    long long user = 0;
    ParseSeconds(Text(request, "app_user_id"), user);
    order.appUserId = user;
    order.createdAt = context_.NowSeconds();
    return order;
}

// The same app order id once more: the order that exists, as its launch was answered.
WireReply PayCenter::Repeat(const Order& existing) {
    WireReply reply;
    // With exceptions turned off, unreadable text gives a discarded value. That also covers an
    // order whose launch answer has not been saved yet, and the caller then gets a refusal naming
    // the order.
    reply.document = Json::parse(existing.launchData, nullptr, false);
    if (reply.document->is_discarded() || !reply.document->is_object())
        return Refuse(kBadParameter, "the order " + existing.orderNo + " exists already");
    return reply;
}

// Saves the complete envelope, not just its data record, because Repeat returns the parsed text as
// the entire document.
WireReply PayCenter::Remember(const Order& order, WireReply reply) {
    context_.orders().SetLaunchData(order.orderNo, reply.document->dump());
    return reply;
}

WireReply PayCenter::LaunchWebview(const WireRequest& request, const std::string& channel) {
    double amount = 0;
    if (std::string problem = CheckOrderParams(request, amount); !problem.empty())
        return Refuse(kBadParameter, problem);
    const auto created = context_.orders().Create(NewOrder(request, channel, amount), "PC");
    // Create compares the app order id alone, so a second launch gets the first one's answer even
    // if its amount or channel differs.
    if (!created.isNew)
        return Repeat(created.order);
    const Order& order = created.order;
    Json data = {{"step", "webview"},
                 {"order_no", order.orderNo},
                 {"app_order_id", order.appOrderId},
                 {"url", context_.CheckoutUrl(order.orderNo)}};
    if (channel == "paypal")
        data["status"] = static_cast<int>(order.state);
    // Tells the client which piece of an address marks the end of the checkout.
    data["monitor"] = {{"sub_string", Json::array({SandboxContext::kEndMarker})}};
    return Remember(order, Ok(std::move(data)));
}

WireReply PayCenter::LaunchApplePay(const WireRequest& request) {
    double amount = 0;
    if (std::string problem = CheckOrderParams(request, amount); !problem.empty())
        return Refuse(kBadParameter, problem);
    const auto created = context_.orders().Create(NewOrder(request, "apple_pay", amount), "PC");
    if (!created.isNew)
        return Repeat(created.order);
    // The wallet confirms on the device, so there is no page: the order is paid at once.
    context_.orders().Finish(created.order.orderNo, OrderState::PaySuccess, context_.NowSeconds());
    // The order in created still says Paying, since Finish changed only the stored row. The status
    // is therefore given explicitly.
    return Remember(created.order, Ok({{"step", "complete"},
                                       {"order_no", created.order.orderNo},
                                       {"app_order_id", created.order.appOrderId},
                                       {"status", static_cast<int>(OrderState::PaySuccess)}}));
}

// The merchant is a fixed record; only the group is echoed from the request.
WireReply PayCenter::Merchant(const WireRequest& request) {
    return Ok({{"id", 1},
               {"merchant_id", "sandbox-merchant"},
               {"gateway", "sandbox"},
               {"group", Text(request, "group")}});
}

// The sandbox charges no fee, so the net amount equals the amount. pay_at is an empty string until
// the order is paid, and request_id repeats the nonce of this query.
WireReply PayCenter::Query(const WireRequest& request) {
    const std::string number = Text(request, "order_no");
    const auto order = context_.orders().FindByOrderNo(number);
    if (!order)
        return Refuse(kUnknownOrder, "unknown order_no '" + number + "'");
    return Ok({{"request_id", Text(request, "nonce")},
               {"order_no", order->orderNo},
               {"app_order_id", order->appOrderId},
               {"currency", order->currency},
               {"amount", Money(order->amount)},
               {"fee", "0.00"},
               {"net_amount", Money(order->amount)},
               {"status", static_cast<int>(order->state)},
               {"created_at", std::to_string(order->createdAt)},
               {"pay_at", order->payAt ? std::to_string(order->payAt) : ""}});
}

}  // namespace sandbox
