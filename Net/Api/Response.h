#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Net/Api/JsonHelper.h"

// A notice the backend attaches to a reply, meant for the time from start_time to end_time;
// this client keeps it with the reply and shows none.
struct PopupNotice {
    int32_t id = 0;
    int32_t type = 0;
    int32_t start_time = 0;
    int32_t end_time = 0;
    std::string title;
    std::string describe;
    JSON_MEMBERS(id, type, start_time, end_time, title, describe)
};

// An event the backend names alongside a reply; kept with the reply, unread here.
struct HttpNotification {
    std::string name;
    JSON_MEMBERS(name)
};

// The player's purse: money and bonus are cash, chips are the diamonds.
struct Balance {
    double money = 0;
    int32_t chips = 0;
    double bonus = 0;
    double Cash() const { return money + bonus; }
    int32_t Diamond() const { return chips; }
    JSON_MEMBERS(money, chips, bonus)
};

// The player's identity check as an order reply carries it.
struct KycInfo {
    std::string kyc_level;
    int32_t status = 0;
    int32_t need_kyc = 0;
    std::string token;
    int32_t kyc_source = 0;
    bool is_artificial = false;
    JSON_MEMBERS(kyc_level, status, need_kyc, token, kyc_source, is_artificial)
};

// Every record of the game backend derives from this envelope and declares its members with
// JSON_RESPONSE, so a reply handed around as a Response still serialises as its own record.
struct Response {
    // An HttpRespCode: 0 is success; negative codes and 100000 up come from the client.
    int32_t code = 0;
    // The server's clock in Unix seconds.
    std::optional<int32_t> time;
    std::string message;
    std::string error;
    std::vector<std::string> errors;
    // Whatever the backend adds; passed on unread, so the record serialises as it came.
    JsonMap<Json> tag;
    std::optional<PopupNotice> popup_notice;
    std::vector<HttpNotification> notification;
    JSON_MEMBERS(code, time, message, error, errors, tag, popup_notice, notification)

    Response() = default;
    Response(int32_t code, std::string error) : code(code), error(std::move(error)) {}
    virtual ~Response() = default;
    Response(const Response&) = default;
    Response& operator=(const Response&) = default;
    Response(Response&&) = default;
    Response& operator=(Response&&) = default;

    int32_t TimeSpan() const { return time.value_or(0); }
    const std::string& Error() const { return error; }
    bool HasPopupNotice() const { return popup_notice.has_value(); }
    virtual std::string ToJson() const { return JsonHelper::ToJson(*this); }

    // The record T of a JSON text; a text that does not map gives a T with code 100000 and the
    // mapper's message.
    template <class T>
    static T ToObject(std::string_view json) {
        try {
            return JsonHelper::ToObject<T>(json);
        } catch (const JsonMapError& e) {
            T failed{};
            failed.code = kSerializeFail;
            failed.error = e.what();
            return failed;
        }
    }

    template <class T>
    const T* As() const {
        return dynamic_cast<const T*>(this);
    }

  private:
    static constexpr int32_t kSerializeFail = 100000;
};

// Declares the members a record adds to its base and its own serialisation.
#define JSON_RESPONSE(Base, ...)            \
    JSON_MEMBERS_DERIVED(Base, __VA_ARGS__) \
    std::string ToJson() const override {   \
        return JsonHelper::ToJson(*this);   \
    }

using ResponsePtr = std::shared_ptr<Response>;
