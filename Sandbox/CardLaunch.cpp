/*
 * Plays the card side of a sandbox payment service, where the number of a valid card decides how
 * its launch turns out. LaunchCard refuses bad order parameters first and a bad card second,
 * before it makes an order. It then passes the new order to CreateOnce with CardOutcome as the
 * callback, which matches the number against the test cards, sets the order's state when payment
 * succeeds or fails at once, and builds the reply from LaunchData.
 */
#include <charconv>
#include <ctime>

#include "Engine/Crypto/SecureRandom.h"
#include "Sandbox/HelperScript.h"
#include "Sandbox/PayCenter.h"

namespace sandbox {
namespace {

using Json = nlohmann::ordered_json;

// The processors' test cards and what each does.
constexpr const char* kCardPaysAtOnce = "4242424242424242";
// The test numbers have to pass the Luhn check, since CheckCard runs before they are compared:
// here the leading 4 doubles to 8, and the final 2 makes 10.
constexpr const char* kCardDeclined = "4000000000000002";
constexpr const char* kCardOpensBrowser = "4000000000003063";
constexpr const char* kCardWaitsForForm = "4000000000000077";

std::string Text(const WireRequest& request, const char* key) {
    const std::string* text = request.Find(key);
    return text ? *text : std::string();
}

// Strips only spaces and hyphens; a letter stays in, and PassesLuhn then refuses the number.
std::string DigitsOnly(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != '-')
            digits += c;
    return digits;
}

bool PassesLuhn(const std::string& digits) {
    if (digits.size() < 12 || digits.size() > 19 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int sum = 0;
    bool twice = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        // Every second digit from the right is doubled, and a two-digit result becomes its digit
        // sum: 7 gives 14, then 5.
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

// The whole text has to be a number: "", "12a" and a value too big for int all give -1, which the
// range checks in CheckCard refuse.
int Number(const std::string& text) {
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : -1;
}

// Empty when the card may be charged, else why not.
std::string CheckCard(const WireRequest& request, const std::string& number, double now) {
    if (!PassesLuhn(number))
        return "the card number is not valid";
    const std::string cvc = Text(request, "cvc");
    if (cvc.size() < 3 || cvc.size() > 4 ||
        cvc.find_first_not_of("0123456789") != std::string::npos)
        return "the CVC is not valid";
    const int month = Number(Text(request, "month"));
    const int year = Number(Text(request, "year"));
    if (month < 1 || month > 12 || year < 2000 || year > 2200)
        return "the expiry date is not valid";
    const std::time_t seconds = static_cast<std::time_t>(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // Months are counted as one number, so a card stays good through its own month: 12/2030 gives
    // 24372, equal to December 2030 and below January 2031 at 24373. tm_mon starts at 0, hence the
    // + 1.
    if (year * 12 + month < (utc.tm_year + 1900) * 12 + utc.tm_mon + 1)
        return "the card has expired";
    return {};
}

// Reads the order's state as it is at the call, so a caller sets the state first. With an empty
// url the monitor list is empty too.
Json LaunchData(const Order& order, const std::string& step, const std::string& url) {
    return {
        {"step", step},
        {"order_no", order.orderNo},
        {"app_order_id", order.appOrderId},
        {"url", url},
        {"status", static_cast<int>(order.state)},
        {"monitor",
         {{"sub_string", url.empty() ? Json::array() : Json::array({SandboxContext::kEndMarker})}}},
        {"fields", Json::array()},
        {"request_id", "req_" + engine::SecureRandom::Text(16, "0123456789abcdef")},
        {"helpers", Json::array()}};
}

}  // namespace

WireReply PayCenter::LaunchCard(const WireRequest& request) {
    double amount = 0;
    if (std::string problem = CheckOrderParams(request, amount); !problem.empty())
        return Refuse(kBadParameter, problem);
    // Only the last four digits of the number go further than this function; the CVC nowhere.
    const std::string number = DigitsOnly(Text(request, "card_number"));
    if (std::string problem = CheckCard(request, number, context_.Now()); !problem.empty())
        return Refuse(kInvalidCard, problem);
    Order order = NewOrder(request, "credit_card", amount);
    // CheckCard let through only 12 to 19 digits, so there are four to take.
    order.cardLast4 = number.substr(number.size() - 4);
    return CreateOnce(std::move(order), [&](Order& made) { return CardOutcome(made, number); });
}

WireReply PayCenter::CardOutcome(Order& order, const std::string& number) {
    if (number == kCardPaysAtOnce) {
        order.state = OrderState::PaySuccess;
        order.payAt = context_.NowSeconds();
        return Ok(LaunchData(order, "complete", ""));
    }
    if (number == kCardDeclined) {
        order.state = OrderState::PayFailed;
        // The number travels with the refusal so the order can still be asked about.
        return WithData(Refuse(kDeclined, "Your card was declined."),
                        LaunchData(order, "declined", ""));
    }
    if (number == kCardOpensBrowser)
        return Ok(LaunchData(order, "browser", context_.SecureCheckUrl(order.orderNo)));
    if (number == kCardWaitsForForm) {
        Json data = LaunchData(order, "wait_form", "");
        // Replaces the empty list from LaunchData; the order's state stays as it was, since the
        // payer still has this field to fill in.
        data["fields"] = Json::array({{{"key", "postal_code"},
                                       {"type", "text"},
                                       {"title", "Postal Code"},
                                       {"placeholder", "94103"}}});
        return Ok(std::move(data));
    }
    // Every other valid number, the 3-D Secure test card among them, needs the check page.
    Json data = LaunchData(order, "webview", context_.SecureCheckUrl(order.orderNo));
    data["helpers"] =
        Json::array({{{"sub_string", SandboxContext::kSecureCheckMarker},
                      {"content", HelperContent(SecureCheckScript(), context_.keys().appSecret)}}});
    return Ok(std::move(data));
}

}  // namespace sandbox
