#include "Sandbox/TestHooks.h"

#include <httplib.h>

#include <sstream>

#include "Sandbox/FaultList.h"
#include "Sandbox/OrderStore.h"
#include "Sandbox/Wire.h"

namespace sandbox {
namespace {

// Fills in the 403 answer itself, so a caller only has to return when this is false.
bool FromLoopback(const httplib::Request& req, httplib::Response& res) {
    if (req.remote_addr.starts_with("127.") || req.remote_addr == "::1")
        return true;
    res.status = 403;
    res.set_content(R"({"error":"loopback only"})", "application/json");
    return false;
}

// A non-blank body whose first visible character is "[" is read as JSON, any other as lines. On
// failure the problem is set and no rules are returned, not even those read before the bad one.
std::vector<std::string> RulesOf(const std::string& body, std::string& problem) {
    std::vector<std::string> rules;
    if (body.find_first_not_of(" \t\r\n") != std::string::npos &&
        body[body.find_first_not_of(" \t\r\n")] == '[') {
        // Parsing without exceptions yields a discarded value for broken JSON. That is no array
        // either, so it gets the same message.
        const auto list = nlohmann::json::parse(body, nullptr, false);
        if (!list.is_array()) {
            problem = "the body is no JSON array of fault rules";
            return {};
        }
        for (const auto& rule : list) {
            if (!rule.is_string()) {
                problem = "every fault rule must be a text";
                return {};
            }
            rules.push_back(rule.get<std::string>());
        }
        return rules;
    }
    std::istringstream lines(body);
    for (std::string line; std::getline(lines, line);) {
        // Removes the carriage return of CRLF line ends and trailing spaces; lines left empty are
        // skipped.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            rules.push_back(line);
    }
    return rules;
}

nlohmann::json Describe(const Order& order) {
    return {{"order_no", order.orderNo},     {"app_order_id", order.appOrderId},
            {"service", order.service},      {"channel", order.channel},
            {"charge_id", order.chargeId},   {"amount", order.amount},
            {"currency", order.currency},    {"status", static_cast<int>(order.state)},
            {"card_last4", order.cardLast4}, {"app_user_id", order.appUserId},
            {"created_at", order.createdAt}, {"pay_at", order.payAt}};
}

}  // namespace

void AddTestHooks(httplib::Server& server, FaultList& faults, OrderStore& orders) {
    server.Post("/_sandbox/faults", [&faults](const httplib::Request& req, auto& res) {
        if (!FromLoopback(req, res))
            return;
        std::string problem;
        const auto rules = RulesOf(req.body, problem);
        if (problem.empty())
            problem = faults.AddRules(rules);
        if (!problem.empty()) {
            res.status = 400;
            res.set_content(DumpJson(nlohmann::json{{"error", problem}}), "application/json");
            return;
        }
        res.set_content(DumpJson(nlohmann::json{{"faults", faults.Describe()}}),
                        "application/json");
    });
    server.Get("/_sandbox/faults", [&faults](const httplib::Request& req, auto& res) {
        if (FromLoopback(req, res))
            res.set_content(DumpJson(nlohmann::json{{"faults", faults.Describe()}}),
                            "application/json");
    });
    server.Delete("/_sandbox/faults", [&faults](const httplib::Request& req, auto& res) {
        if (!FromLoopback(req, res))
            return;
        faults.Clear();
        res.set_content(R"({"faults":[]})", "application/json");
    });
    server.Get("/_sandbox/orders", [&orders](const httplib::Request& req, auto& res) {
        if (!FromLoopback(req, res))
            return;
        nlohmann::json list = nlohmann::json::array();
        for (const auto& order : orders.All())
            list.push_back(Describe(order));
        res.set_content(DumpJson(nlohmann::json{{"orders", list}}), "application/json");
    });
}

}  // namespace sandbox
