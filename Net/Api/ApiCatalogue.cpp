/*
 * Fills two tables, one from a path to the record its reply is read as, the other from a class
 * name to a function that makes and posts the request. ApiHttpManager::_Awake fills the first. In
 * the second, a script's call runs the handler stored by Add, which makes the request with a
 * callback from Printer, posts it, and later emits the reply as one JSON line.
 */
#include "Net/Api/ApiCatalogue.h"

#include <memory>
#include <string>

#include "Net/Api/ChargeRequests.h"
#include "Net/Api/ChargeResponses.h"
#include "Net/Api/KYCResponses.h"
#include "Net/Api/ResponseParser.h"
#include "Net/RequestRegistry.h"

// Has to run before a reply is read, because the record is chosen by path. Each string must equal
// the api that the matching request's constructor sets.
void ApiCatalogue::RegisterParsers() {
    // The deposit panel creates charges with an empty method; other methods get their entry when
    // their request is made.
    ResponseParser::Register<ChargeCreateResponse>("charge/create/");
    ResponseParser::Register<ChargeWebviewCommitResponse>("charge/webview/commit");
    ResponseParser::Register<ChargeChannelResponse>("charge/channel");
    ResponseParser::Register<ChargeMallResponse>("charge/mall");
    // This path has the form ChargeCreateRequest builds, but its own record. That constructor
    // registers only a path with no entry yet, so this one stays in force.
    ResponseParser::Register<ChargeCreateCreditResponse>("charge/create/credit_card");
    ResponseParser::Register<ChargeRecommendChannelResponse>("charge/recommend/channel");
    ResponseParser::Register<ChargeFormCommitResponse>("charge/form/commit");
    ResponseParser::Register<ChargeChannelPayCResponse>("payment/user/channel");
    ResponseParser::Register<CraeteOrderPayCResponse>("payment/order");
    ResponseParser::Register<QueryOrderPayCResponse>("payment/query");
    ResponseParser::Register<KYCTokenResponse>("kyc/token");
    ResponseParser::Register<KYCCompleteResponse>("kyc/submit");
    ResponseParser::Register<KYCOptionalInfoResponse>("kyc/info");
    ResponseParser::Register<KYCOptionalGetRewardResponse>("kyc/reward");
    ResponseParser::Register<KYCStatusResponse>("kyc/status");
}

namespace {

using Args = RequestRegistry::Args;
using Emit = RequestRegistry::Emit;

// The callback of a scripted request: one line with the typed record of the path.
delegate_OnResult Printer(std::string className, std::shared_ptr<std::string> api, Emit emit) {
    // The path is held by shared pointer because the callback has to exist before the request
    // whose path it prints.
    return [className = std::move(className), api = std::move(api),
            emit = std::move(emit)](const Response& r) {
        Json line = Json::object();
        line["send"] = className;
        line["api"] = *api;
        // Parsed again so that the record sits in the line as a JSON value, not as a quoted
        // string.
        line["result"] = Json::parse(r.ToJson());
        emit(JsonHelper::Dump(line));
    };
}

// Builds T from the arguments the make function takes, prints its reply and posts it.
template <class T, class Make>
void Add(const std::string& className, const char* kinds, Make make) {
    // kinds has one letter per argument, t for Text and i for Int, and make must read each index
    // by its letter: "tti" goes with Text(0), Text(1) and Int(2).
    RequestRegistry::Add(className, kinds, [className, make](const Args& a, const Emit& emit) {
        auto api = std::make_shared<std::string>();
        std::shared_ptr<T> request = make(a, Printer(className, api, emit));
        *api = request->api;
        // Posted only after the path is stored, so even a callback that runs at once prints the
        // right api.
        request->Post();
    });
}

template <class T>
void AddPlain(const std::string& className) {
    Add<T>(className, "",
           [](const Args&, delegate_OnResult cb) { return std::make_shared<T>(std::move(cb)); });
}

template <class T>
void AddOneText(const std::string& className) {
    Add<T>(className, "t", [](const Args& a, delegate_OnResult cb) {
        return std::make_shared<T>(a.Text(0), std::move(cb));
    });
}

}  // namespace

// The quoted name is both what a script sends by and what comes back as "send" in the printed
// line.
void ApiCatalogue::RegisterRequests() {
    AddPlain<ChargeChannelRequest>("ChargeChannelRequest");
    AddPlain<ChargeMallRequest>("ChargeMallRequest");
    AddPlain<ChargeCreateCreditRequest>("ChargeCreateCreditRequest");
    AddPlain<ChargeRecommendChannelRequest>("ChargeRecommendChannelRequest");
    AddPlain<ChargeFormCommitRequest>("ChargeFormCommitRequest");
    AddPlain<ChargeChannelPayCRequest>("ChargeChannelPayCRequest");
    Add<ChargeCreateRequest>("ChargeCreateRequest", "tti", [](const Args& a, delegate_OnResult cb) {
        return std::make_shared<ChargeCreateRequest>(a.Text(0), a.Text(1), a.Int(2), std::move(cb));
    });
    Add<ChargeWebviewCommitRequest>("ChargeWebviewCommitRequest", "ttt",
                                    [](const Args& a, delegate_OnResult cb) {
                                        return std::make_shared<ChargeWebviewCommitRequest>(
                                            a.Text(0), a.Text(1), a.Text(2), std::move(cb));
                                    });
    Add<CraeteOrderPayCRequest>("CraeteOrderPayCRequest", "tii",
                                [](const Args& a, delegate_OnResult cb) {
                                    return std::make_shared<CraeteOrderPayCRequest>(
                                        a.Text(0), a.Int(1), a.Int(2), std::move(cb));
                                });
    AddOneText<QueryOrderPayCRequest>("QueryOrderPayCRequest");
    AddOneText<KYCTokenRequest>("KYCTokenRequest");
    Add<KYCCompleteRequest>("KYCCompleteRequest", "ti", [](const Args& a, delegate_OnResult cb) {
        return std::make_shared<KYCCompleteRequest>(a.Text(0), a.Int(1), std::move(cb));
    });
    AddOneText<KYCOptionalInfoRequest>("KYCOptionalInfoRequest");
    AddOneText<KYCOptionalGetRewardRequest>("KYCOptionalGetRewardRequest");
    AddOneText<KYCStatusRequest>("KYCStatusRequest");
}
