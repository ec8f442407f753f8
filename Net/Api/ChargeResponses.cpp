/*
 * Works out what the charge replies don't state outright: whether a risk hold still runs, which
 * channel an order belongs to, and what device facts go with a payment. Both hold checks share one
 * comparison against server time. ChannelName and GetExtraParamJson write into the reply's own
 * data, so a later call sees what an earlier one left.
 */
#include "Net/Api/ChargeResponses.h"

#include "Engine/Platform/Platform.h"
#include "Net/Api/ServerTimeTool.h"

namespace {

// The end is exclusive: with an end of 1000, second 999 is still held and second 1000 is not. A
// missing end time means no hold.
bool BeforeEnd(const std::optional<int32_t>& endTime) {
    return endTime && static_cast<int64_t>(ServerTimeTool::ServerTimeSpanSecondsInt32()) < *endTime;
}

}  // namespace

bool ChargeCreateResponse::IsInRisk() const {
    return IsRiskStep() && BeforeEnd(data.risk_charge_end_time);
}

std::string ChargeCreateCreditResponse::ChannelName() {
    if (!data._channel.empty())
        return data._channel;
    // "bank_card_17" gives "bank_card"; "17" and "_17" give an empty name, and nothing is
    // remembered.
    const size_t cut = data.order_id.rfind('_');
    if (cut == std::string::npos || cut == 0)
        return {};
    data._channel = data.order_id.substr(0, cut);
    return data._channel;
}

std::string ChargeCreateCreditResponse::ErrorEx() const {
    if (!data.error_code)
        return {};
    return *data.error_code == kGenericErrorCode ? "Fail" : data.error;
}

std::vector<ChargeChannel> ChargeChannelPayCResponse::ToChargeChannels() const {
    std::vector<ChargeChannel> channels;
    if (!data)
        return channels;
    for (const auto& [name, methods] : data->channel_list)
        channels.push_back({name, {}, {}});
    return channels;
}

bool CraeteOrderPayCResponse::IsInRisk() const {
    return IsRiskStep() && BeforeEnd(data.risk_charge_end_time) && !data.except_risk_control;
}

std::string CraeteOrderPayCResponse::GetExtraParamJson() {
    if (!data.extra_params)
        data.extra_params.emplace();
    auto& extra = *data.extra_params;
    const auto& platform = engine::Platform::Current();
    const std::pair<const char*, Json> facts[] = {{"user_agent", platform.operatingSystem},
                                                  {"platform", "Android"},
                                                  {"app_vesion", platform.applicationVersion},
                                                  {"device_model", platform.deviceModel},
                                                  {"mobile_uid", 0},
                                                  {"language", platform.systemLanguage},
                                                  {"client_ips", 0}};
    // A second call stops at "user_agent", the first fact, so the map stays as the first call left
    // it.
    for (const auto& [key, value] : facts) {
        if (extra.find(key) != extra.end())
            return {};
        extra[key] = value;
    }
    return jsonmap::Write(extra).dump();
}
