#include "Sandbox/PayCenter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "Engine/Core/Log.h"
#include "Sandbox/JsonText.h"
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

// A pack id as sent; 0, no pack, when it is no whole number.
int PackId(const std::string& text) {
    const auto id = WholeInteger(text);
    return id && *id > 0 && *id <= INT32_MAX ? static_cast<int>(*id) : 0;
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

std::optional<WireReply> PayCenter::Check(const WireRequest& request, double now) {
    // Checked first: whatever passes may be stored, echoed and written as JSON.
    if (const std::string bad = FirstNonUtf8(request.params); !bad.empty())
        return Refuse(kBadParameter, bad + " is not UTF-8 text");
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
    const auto seconds = WholeInteger(Text(request, "timestamp"));
    if (!seconds)
        return Refuse(kStaleTimestamp, "the timestamp is missing or no whole number of seconds");
    if (std::fabs(static_cast<double>(*seconds) - now) > SandboxContext::kTimestampWindow)
        return Refuse(kStaleTimestamp,
                      "the timestamp is more than 300 s away from the server's clock");
    if (Text(request, "nonce").empty())
        return Refuse(kReplay, "the nonce is missing");
    return std::nullopt;
}

WireReply PayCenter::Handle(const WireRequest& request) {
    const double now = context_.Now();
    if (auto refusal = Check(request, now))
        return *refusal;
    const std::string nonce = Text(request, "nonce");
    auto seen = nonces_.Check(nonce, NonceBook::Fingerprint(request.api, request.params), now);
    if (seen.verdict == NonceBook::Verdict::Replay)
        return Refuse(kReplay, "the nonce was used by another request");
    if (seen.verdict == NonceBook::Verdict::Retry)
        return seen.answer;
    WireReply reply;
    try {
        reply = Serve(request);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Sandbox: ") + request.api + " failed: " + e.what());
        reply = Refuse(kBadParameter, "the request could not be served");
    }
    // The text kept for retries is the text sent: the answer is written out once.
    return nonces_.Answer(nonce, std::move(reply));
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
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), amount);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(amount) ||
        amount <= 0)
        return "the amount must be a positive number";
    if (const std::string* chargeId = request.Find("charge_id");
        chargeId && !FindPack(PackId(*chargeId)))
        return "charge_id is none of the shop's packs";
    return {};
}

Order PayCenter::NewOrder(const WireRequest& request, const std::string& channel, double amount) {
    Order order;
    order.appOrderId = Text(request, "app_order_id");
    order.service = "paycenter";
    order.channel = channel;
    order.chargeId = PackId(Text(request, "charge_id"));
    order.amount = amount;
    order.currency = "USD";
    order.state = OrderState::Paying;
    order.appUserId = WholeInteger(Text(request, "app_user_id")).value_or(0);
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

WireReply PayCenter::CreateOnce(Order order, const std::function<WireReply(Order&)>& answer) {
    WireReply reply;
    const auto created = context_.orders().Create(std::move(order), "PC", [&](Order& made) {
        reply = answer(made);
        return DumpJson(*reply.document);
    });
    return created.isNew ? reply : Repeat(created.order);
}

WireReply PayCenter::LaunchWebview(const WireRequest& request, const std::string& channel) {
    double amount = 0;
    if (std::string problem = CheckOrderParams(request, amount); !problem.empty())
        return Refuse(kBadParameter, problem);
    return CreateOnce(NewOrder(request, channel, amount), [&](Order& order) {
        Json data = {{"step", "webview"},
                     {"order_no", order.orderNo},
                     {"app_order_id", order.appOrderId},
                     {"url", context_.CheckoutUrl(order.orderNo)}};
        if (channel == "paypal")
            data["status"] = static_cast<int>(order.state);
        data["monitor"] = {{"sub_string", Json::array({SandboxContext::kEndMarker})}};
        return Ok(std::move(data));
    });
}

WireReply PayCenter::LaunchApplePay(const WireRequest& request) {
    double amount = 0;
    if (std::string problem = CheckOrderParams(request, amount); !problem.empty())
        return Refuse(kBadParameter, problem);
    return CreateOnce(NewOrder(request, "apple_pay", amount), [&](Order& order) {
        // The wallet confirms on the device, so there is no page: the order is paid at once.
        order.state = OrderState::PaySuccess;
        order.payAt = context_.NowSeconds();
        return Ok({{"step", "complete"},
                   {"order_no", order.orderNo},
                   {"app_order_id", order.appOrderId},
                   {"status", static_cast<int>(OrderState::PaySuccess)}});
    });
}

// The merchant is a fixed record; only the group is echoed from the request.
WireReply PayCenter::Merchant(const WireRequest& request) {
    return Ok({{"id", 1},
               {"merchant_id", "sandbox-merchant"},
               {"gateway", "sandbox"},
               {"group", Text(request, "group")}});
}

WireReply PayCenter::Query(const WireRequest& request) {
    const std::string number = Text(request, "order_no");
    const auto order = context_.orders().FindByOrderNo(number);
    if (!order)
        return Refuse(kUnknownOrder, "unknown order_no '" + number + "'");
    // The answer a waiting client polls for: written out at once, with no document between.
    JsonText text;
    text.Field("info", "ok").Field("status", 1).Open("data");
    text.Field("request_id", Text(request, "nonce")).Field("order_no", order->orderNo);
    text.Field("app_order_id", order->appOrderId).Field("currency", order->currency);
    const std::string amount = Money(order->amount);
    text.Field("amount", amount).Field("fee", "0.00").Field("net_amount", amount);
    text.Field("status", static_cast<int64_t>(order->state));
    text.Field("created_at", std::to_string(order->createdAt));
    text.Field("pay_at", order->payAt ? std::to_string(order->payAt) : std::string());
    WireReply reply;
    reply.body = text.Take();
    return reply;
}

}  // namespace sandbox
