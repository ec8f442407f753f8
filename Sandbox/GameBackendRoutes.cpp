#include <charconv>
#include <cstdio>

#include "Engine/Crypto/SecureRandom.h"
#include "Sandbox/GameBackend.h"
#include "Sandbox/Packs.h"

namespace sandbox {
namespace {

using Json = nlohmann::ordered_json;

// One list serves the channel answers and the check in CreateCharge, so a name added here is both
// offered and accepted.
constexpr std::array<const char*, 3> kChannels = {"paypal", "cash_app", "credit_card"};

bool IsChannel(const std::string& name) {
    for (const char* channel : kChannels)
        if (name == channel)
            return true;
    return false;
}

std::optional<int> IntParam(const WireRequest& request, const char* key) {
    const std::string* text = request.Find(key);
    const auto value = text ? WholeInteger(*text) : std::nullopt;
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(*value);
}

// A missing parameter and an empty one look the same to the caller; the lookups that follow turn
// either into a refusal or an empty field.
std::string Text(const WireRequest& request, const char* key) {
    const std::string* text = request.Find(key);
    return text ? *text : std::string();
}

// Always two decimals, so 4.5 becomes "4.50".
std::string Money(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

// The keys are the field names the client receives, "posision" included, so changing a spelling
// changes the answer. The pack's id goes out twice, as the number id and as the text productId.
Json Commodity(const Pack& pack) {
    return {{"id", pack.id},
            {"type", "coin"},
            {"amount", pack.amount},
            {"extra_items", {{"2", pack.coins}}},
            {"posision", pack.coins},
            {"productId", std::to_string(pack.id)},
            {"productType", "consumable"},
            {"extra_recommend", 0}};
}

// WebviewCommit uses this shape both for what was credited and for what the charge is worth; bonus
// is zero in either case.
Json Balance(double money, int chips) {
    return {{"money", money}, {"chips", chips}, {"bonus", 0.0}};
}

Json CardFields() {
    return Json::array(
        {{{"key", "card_number"},
          {"type", "text"},
          {"title", "Card Number"},
          {"placeholder", "4242 4242 4242 4242"}},
         {{"key", "expiry"}, {"type", "text"}, {"title", "Vaild Thru"}, {"placeholder", "MM/YY"}},
         {{"key", "cvc"}, {"type", "text"}, {"title", "CVC"}, {"placeholder", "123"}}});
}

// The level is the only part that varies; need_kyc stays 0, so the orders that carry this block
// never ask for verification.
Json KycInfo(const std::string& level) {
    return {{"kyc_level", level}, {"status", 1},     {"need_kyc", 0},
            {"token", ""},        {"kyc_source", 0}, {"is_artificial", false}};
}

}  // namespace

// The lambdas hold this, so the table belongs to the object that filled it: in a copied
// GameBackend the routes would still call the first one. Handle matches the keys literally against
// the request's API path.
void GameBackend::AddRoutes() {
    routes_["charge/channel"] = [this](const WireRequest&) { return Channels(); };
    routes_["charge/mall"] = [this](const WireRequest&) { return Mall(); };
    routes_["charge/create/credit_card"] = [this](const WireRequest&) {
        return CreateCreditCharge();
    };
    routes_["charge/webview/commit"] = [this](const WireRequest& r) { return WebviewCommit(r); };
    routes_["charge/recommend/channel"] = [this](const WireRequest&) {
        return Ok({{"channel", "paypal"}, {"fields", Json::array()}});
    };
    routes_["charge/form/commit"] = [this](const WireRequest&) {
        // Ok sets the document in every case, so it can be dereferenced here. Erasing data leaves
        // an envelope of code, time and message, which differs from one with "data": null.
        WireReply reply = Ok(nullptr);
        reply.document->erase("data");
        return reply;
    };
    routes_["payment/user/channel"] = [this](const WireRequest&) {
        // Starts as an object so that each channel name becomes a key with an empty list, as in
        // {"paypal": [], ...}.
        Json list = Json::object();
        for (const char* channel : kChannels)
            list[channel] = Json::array();
        return Ok({{"white_list", Json::array()}, {"channel_list", list}});
    };
    routes_["payment/order"] = [this](const WireRequest& r) { return PayCenterOrder(r); };
    routes_["payment/query"] = [this](const WireRequest& r) { return PayCenterQuery(r); };
    // Five paths share one handler, so each lambda keeps its own copy of the path to tell Kyc
    // which of them was called.
    for (const char* kyc : {"kyc/token", "kyc/submit", "kyc/info", "kyc/reward", "kyc/status"})
        routes_[kyc] = [this, api = std::string(kyc)](const WireRequest& r) { return Kyc(api, r); };
}

WireReply GameBackend::Channels() {
    Json list = Json::array();
    for (const char* channel : kChannels)
        list.push_back({{"name", channel}, {"method", ""}, {"merchant_id", "sandbox-merchant"}});
    return Ok(list);
}

WireReply GameBackend::Mall() {
    Json list = Json::array();
    for (const Pack& pack : kPacks)
        list.push_back(Commodity(pack));
    return Ok(
        {{"list", list}, {"config", {{"diamond", "0"}}}, {"season_card_list", Json::array()}});
}

// Stores a new order and sends the client to its checkout page. The channel is taken from the name
// parameter and not from the end of the path.
WireReply GameBackend::CreateCharge(const WireRequest& request) {
    const std::string channel = Text(request, "name");
    if (!IsChannel(channel))
        return Refuse(kCommonError, "unknown channel '" + channel + "'");
    const auto chargeId = IntParam(request, "charge_id");
    // An unreadable charge_id and an id without a pack both end up as an empty pack, so one
    // refusal covers them.
    const auto pack = chargeId ? FindPack(*chargeId) : std::nullopt;
    if (!pack)
        return Refuse(kCommonError, "charge_id is none of the shop's packs");
    Order order;
    order.service = "backend";
    order.channel = channel;
    order.chargeId = pack->id;
    // The price comes from the pack table; an amount sent by the client plays no part.
    order.amount = pack->amount;
    order.currency = "USD";
    order.state = OrderState::Paying;
    order.createdAt = context_.NowSeconds();
    const auto created = context_.orders().Create(order, channel + "_");
    // The order number is read from what Create returns, because the local order never had one
    // set. The reference stays valid while created lives, which is until the return.
    const std::string& id = created.order.orderNo;
    return Ok({{"step", "webview"},
               {"charge_id", pack->id},
               {"order_id", id},
               {"url", context_.CheckoutUrl(id)},
               {"monitor", {{"sub_string", Json::array({SandboxContext::kEndMarker})}}}});
}

// Reads no parameter and stores nothing: any charge_id gets the same form, and order_id stays
// empty.
WireReply GameBackend::CreateCreditCharge() {
    // Card orders are the pay center's; the backend only describes the form a card needs.
    return Ok({{"step", "wait_form"},
               {"charge_id", 0},
               {"order_id", ""},
               {"url", ""},
               {"js", ""},
               {"monitor", {{"sub_string", Json::array()}}},
               {"javascript", Json::array()},
               {"fields", CardFields()},
               {"_channel", "credit_card"},
               {"user_id", 0},
               {"channel", "credit_card"}});
}

// Only reads the order, so repeating the call credits nothing twice. An unpaid order is still
// answered with the success code; step and error tell the client to go on waiting. For a pack of
// 500 coins, balance holds 500 chips once paid and 0 before, while charge_amount shows 500 both
// times.
WireReply GameBackend::WebviewCommit(const WireRequest& request) {
    const std::string id = Text(request, "order_id");
    const auto order = context_.orders().FindByOrderNo(id);
    if (!order)
        return Refuse(kCommonError, "unknown order '" + id + "'");
    const bool paid = order->state == OrderState::PaySuccess;
    const auto pack = FindPack(order->chargeId);
    // An order whose charge id matches no pack is still answered, with 0 coins.
    const int coins = pack ? pack->coins : 0;
    return Ok({{"step", paid ? "complete" : "webview"},
               {"charge_id", order->chargeId},
               {"status", static_cast<int>(order->state)},
               {"order_id", order->orderNo},
               {"balance", Balance(0, paid ? coins : 0)},
               {"user_id", order->appUserId},
               {"id", 0},
               {"error", paid ? "" : "the order is not paid"},
               {"error_handle", 0},
               {"charge_amount", Balance(order->amount, coins)},
               {"channel", order->channel},
               {"net_amount", Money(order->amount)},
               {"adjust", {{"amount", 0.0}, {"is_push", 0}}}});
}

// Hands out an id and the pack's price but stores no order, so PayCenterQuery refuses this id
// until an order carrying it is in the store.
WireReply GameBackend::PayCenterOrder(const WireRequest& request) {
    const auto chargeId = IntParam(request, "charge_id");
    const auto pack = chargeId ? FindPack(*chargeId) : std::nullopt;
    if (!pack)
        return Refuse(kCommonError, "charge_id is none of the shop's packs");
    // The order itself is made by the pay center's launch, which carries this id.
    const std::string appOrderId = "sandbox_" + engine::SecureRandom::Text(12, "0123456789");
    return Ok({{"app_order_id", appOrderId},
               {"amount", pack->amount},
               {"call_back_url", context_.baseUrl() + SandboxContext::kEndMarker},
               {"currency", "USD"},
               {"charge_id", pack->id},
               {"step", "webview"},
               {"except_risk_control", false},
               {"app_data", ""},
               {"white_list", Json::array()},
               {"kyc_info", KycInfo("L0")},
               {"extra_params", Json::object()}});
}

// The order's state travels as a number in status, and the envelope's code is success for every
// state, so the client has to read status. The balance is zero even for a paid order, and
// net_amount is a number here, where WebviewCommit sends text.
WireReply GameBackend::PayCenterQuery(const WireRequest& request) {
    const std::string id = Text(request, "app_order_id");
    const auto order = context_.orders().FindByAppOrderId(id);
    if (!order)
        return Refuse(kCommonError, "unknown app_order_id '" + id + "'");
    const auto pack = FindPack(order->chargeId);
    return Ok({{"id", 0},
               {"order_no", order->orderNo},
               {"app_order_id", order->appOrderId},
               {"charge_id", order->chargeId},
               {"amount", order->amount},
               {"status", static_cast<int>(order->state)},
               {"source_name", order->channel},
               {"balance", Balance(0, 0)},
               {"net_amount", order->amount},
               {"recommend_charge", pack ? Commodity(*pack) : Json::object()},
               {"error_code", 0},
               {"error_msg", ""},
               {"tips_msg", ""},
               {"kyc_info_optional", KycInfo("L0")},
               {"adjust", {{"amount", 0.0}, {"is_push", 0}}}});
}

// Keeps no state between calls: a submit does not change what a later status or info says. The
// level is echoed from the request and is empty when none was sent. kyc/info has no test of its
// own and takes the last return, as would any path newly routed here.
WireReply GameBackend::Kyc(const std::string& api, const WireRequest& request) {
    const std::string level = Text(request, "kyc_level");
    if (api == "kyc/token")
        return Ok({{"status", 1}, {"token", engine::SecureRandom::Text(24, "abcdef0123456789")}});
    if (api == "kyc/submit")
        return Ok({{"status", 1}, {"kyc_status", 1}});
    if (api == "kyc/reward")
        return Ok({{"status", 1}, {"reward_bonus", 0}});
    if (api == "kyc/status")
        return Ok({{"status", 1}, {"kyc_level", level}});
    return Ok({{"token", ""},
               {"kyc_level", level},
               {"status", 1},
               {"need_kyc", 0},
               {"reward_bonus", 0},
               {"kyc_type", 0},
               {"kyc_source", 0},
               {"is_artificial", false}});
}

}  // namespace sandbox
