#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Net/Api/Commodity.h"
#include "Net/Api/KYCResponses.h"
#include "Net/Api/Response.h"

// The charge replies of the game backend; members match the server's names exactly.

// A way to pay: its channel, payment method and the merchant account behind it.
struct ChargeChannel {
    std::string name;
    std::string method;
    std::string merchant_id;
    JSON_MEMBERS(name, method, merchant_id)
};

// Address fragments that, once loaded, end a checkout page.
struct Monitor {
    std::vector<std::string> sub_string;
    JSON_MEMBERS(sub_string)
};

// One input a payment form must show.
struct Field {
    std::string key;
    std::string type;
    std::string title;
    std::string placeholder;
    JSON_MEMBERS(key, type, title, placeholder)
};

// A script run on checkout pages whose address holds sub_string.
struct JavaScript {
    std::string sub_string;
    std::string script;
    JSON_MEMBERS(sub_string, script)
};

// The channels the player may pay through.
struct ChargeChannelResponse : Response {
    std::vector<ChargeChannel> data;
    JSON_RESPONSE(Response, data)
};

// The shop's packs: the ordinary ones and the season cards.
struct ChargeMallResponse : Response {
    struct Config {
        std::string diamond;
        JSON_MEMBERS(diamond)
    };
    struct Data {
        std::vector<Commodity> list;
        Config config;
        std::vector<Commodity> season_card_list;
        JSON_MEMBERS(list, config, season_card_list)
    };
    Data data;
    JSON_RESPONSE(Response, data)
};

// A new game-backend order and the page that pays it.
struct ChargeCreateResponse : Response {
    struct Data {
        // IsRiskStep() compares this text exactly, case included, so any other spelling of the
        // step counts as no risk step.
        std::string step;
        int32_t charge_id = 0;
        std::string order_id;
        std::string url;
        // Unix seconds until which a "risk_control" step holds the player back.
        std::optional<int32_t> risk_charge_end_time;
        Monitor monitor;
        JSON_MEMBERS(step, charge_id, order_id, url, risk_charge_end_time, monitor)
    };
    Data data;
    JSON_RESPONSE(Response, data)

    bool IsRiskStep() const { return data.step == "risk_control"; }
    bool IsInRisk() const;
};

// The state of a game-backend order as its web-view commit reports it; the backend numbers its
// orders as the pay center does. Values 6 to 8 have no name.
enum class ChargeCommitStatus : int32_t {
    Created = 0,
    Paying = 1,
    Failed = 2,
    Paid = 3,
    PayingBack = 4,
    PaidBack = 5,
    Cancelled = 9,
};

// An order's state once its checkout page ended.
struct ChargeWebviewCommitResponse : Response {
    struct Data {
        std::string step;
        int32_t charge_id = 0;
        // A ChargeCommitStatus; read it through Status().
        int32_t status = 0;
        std::string order_id;
        Balance balance;
        int64_t user_id = 0;
        int32_t id = 0;
        std::string error;
        // Kept with the reply; this client reads error alone.
        int32_t error_handle = 0;
        std::optional<int32_t> charge_activity_id;
        Balance charge_amount;
        std::string channel;
        std::string net_amount;
        AdjustData adjust;
        JSON_MEMBERS(step, charge_id, status, order_id, balance, user_id, id, error, error_handle,
                     charge_activity_id, charge_amount, channel, net_amount, adjust)

        ChargeCommitStatus Status() const { return static_cast<ChargeCommitStatus>(status); }
    };
    Data data;
    JSON_RESPONSE(Response, data)
};

// A new card order: the form to fill, or the page that takes the card.
struct ChargeCreateCreditResponse : Response {
    struct Data {
        std::string step;
        int32_t charge_id = 0;
        std::string order_id;
        std::string url;
        std::string js;
        Monitor monitor;
        std::vector<JavaScript> javascript;
        std::vector<Field> fields;
        // Separate from channel below, and the two must not be merged: ChannelName() consults this
        // one first. When it is empty the name comes from the order id, so "abc_def_123" gives
        // "abc_def".
        std::string _channel;
        int64_t user_id = 0;
        std::optional<int32_t> id;
        std::string error;
        std::optional<int32_t> error_handle;
        // Set when the order failed; kGenericErrorCode hides the text behind "Fail".
        std::optional<int32_t> error_code;
        std::optional<int32_t> charge_activity_id;
        std::string channel;
        JSON_MEMBERS(step, charge_id, order_id, url, js, monitor, javascript, fields, _channel,
                     user_id, id, error, error_handle, error_code, charge_activity_id, channel)
    };
    Data data;
    JSON_RESPONSE(Response, data)

    // "_channel", or else the part of the order id before its last "_" (remembered).
    std::string ChannelName();
    // Both conditions are needed: a "wait_form" step that lists no fields gives false, because
    // there would be nothing to fill in.
    bool WaitForm() const { return data.step == "wait_form" && !data.fields.empty(); }
    // Tests the presence of a code and not its value, so a reply that carries an error_code of 0
    // still counts as failed.
    bool Failed() const { return data.error_code.has_value(); }
    // Refers to the text inside the reply, so it must not be kept longer than the reply itself.
    const std::string& Error() const { return data.error; }
    // 0 stands both for no code and for a code of 0; ask Failed() to tell them apart.
    int32_t ErrorCode() const { return data.error_code.value_or(0); }
    std::string ErrorEx() const;

    // The code of a failure whose text is not for the player.
    static constexpr int32_t kGenericErrorCode = 400;
};

// The channel the backend recommends for this player, with its form.
struct ChargeRecommendChannelResponse : Response {
    struct Data {
        std::string channel;
        std::vector<Field> fields;
        JSON_MEMBERS(channel, fields)
    };
    Data data;
    JSON_RESPONSE(Response, data)
};

// The bare envelope: a filled payment form was taken.
struct ChargeFormCommitResponse : Response {
    std::string ToJson() const override { return JsonHelper::ToJson(*this); }
};

// The pay-center channels open to the player: methods by channel name.
struct ChargeChannelPayCResponse : Response {
    struct Data {
        std::vector<std::string> white_list;
        JsonMap<std::vector<std::string>> channel_list;
        JSON_MEMBERS(white_list, channel_list)
    };
    // Unlike the other payloads here the whole block may be absent, so test it before reading its
    // lists.
    std::optional<Data> data;
    JSON_RESPONSE(Response, data)

    std::vector<ChargeChannel> ToChargeChannels() const;
};

// A game-backend order to be paid at the pay center.
struct CraeteOrderPayCResponse : Response {
    struct Data {
        // The game backend's order id; the pay center knows the order by it.
        std::string app_order_id;
        double amount = 0;
        std::string call_back_url;
        std::string currency;
        int32_t charge_id = 0;
        std::string step;
        std::optional<int32_t> risk_charge_end_time;
        bool except_risk_control = false;
        // Opaque to the client: passed to the pay center as it is.
        std::string app_data;
        std::vector<std::string> white_list;
        KycInfo kyc_info;
        // The values stay raw JSON so that entries of different types can share one map.
        // GetExtraParamJson() writes into this member, so its content after that call is no longer
        // just what the server sent.
        std::optional<JsonMap<Json>> extra_params;
        JSON_MEMBERS(app_order_id, amount, call_back_url, currency, charge_id, step,
                     risk_charge_end_time, except_risk_control, app_data, white_list, kyc_info,
                     extra_params)
    };
    Data data;
    JSON_RESPONSE(Response, data)

    bool IsRiskStep() const { return data.step == "risk_control"; }
    bool IsInRisk() const;
    // Reads the same step text as IsRiskStep(), so at most one of the two is true for a reply.
    bool IsRiskUser() const { return data.step == "risk_user"; }
    // Adds the device's facts to "extra_params" and gives them as JSON; empty when one of them
    // is already there (a second call).
    std::string GetExtraParamJson();
};

// A pay-center order as the game backend last heard of it.
struct QueryOrderPayCResponse : Response {
    struct Data {
        int32_t id = 0;
        std::string order_no;
        std::string app_order_id;
        int32_t charge_id = 0;
        double amount = 0;
        // A ChargeCommitStatus (the backend numbers orders as the pay center does).
        int32_t status = 0;
        std::string source_name;
        Balance balance;
        double net_amount = 0;
        // The pack the shop should offer next.
        Commodity recommend_charge;
        int32_t error_code = 0;
        std::string error_msg;
        std::string tips_msg;
        KYCOptionalInfoData kyc_info_optional;
        AdjustData adjust;
        JSON_MEMBERS(id, order_no, app_order_id, charge_id, amount, status, source_name, balance,
                     net_amount, recommend_charge, error_code, error_msg, tips_msg,
                     kyc_info_optional, adjust)
    };
    Data data;
    JSON_RESPONSE(Response, data)

    const std::string& ChannelName() const { return data.source_name; }
    const std::string& ErrorMsg() const { return data.error_msg; }
    const std::string& TipsMsg() const {
        // Both choices are members of the reply, so the reference never points to a temporary.
        // Empty tips with the error "Declined" give "Declined"; when both are empty the result is
        // an empty text.
        return data.tips_msg.empty() ? data.error_msg : data.tips_msg;
    }
};
