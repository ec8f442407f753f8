/*
 * Ties the backend's paths to the record types their replies are read as, and lets a script send
 * the same requests by class name. Parsers returns the first table, while AddRequests fills the
 * second through the Add templates. A scripted call builds the typed request from its arguments,
 * posts it, and has Printer emit the reply as one JSON line.
 */
#include "Net/Api/ApiCatalogue.h"

#include <memory>
#include <string>

#include "Net/Api/ChargeRequests.h"
#include "Net/Api/ChargeResponses.h"
#include "Net/Api/KYCResponses.h"
#include "Net/RequestRegistry.h"

// The keys are the paths as requests carry them in their api field, without a leading slash, since
// ReadFinished passes task.api on for the lookup. A key that differs from it would leave the reply
// without its typed record.
ResponseParser::Table ApiCatalogue::Parsers() {
    using P = ResponseParser;
    return {
        // The deposit panel creates charges with an empty method; every other method but the
        // card's reads through this family entry.
        {"charge/create/", P::Reads<ChargeCreateResponse>()},
        {"charge/webview/commit", P::Reads<ChargeWebviewCommitResponse>()},
        {"charge/channel", P::Reads<ChargeChannelResponse>()},
        {"charge/mall", P::Reads<ChargeMallResponse>()},
        {"charge/create/credit_card", P::Reads<ChargeCreateCreditResponse>()},
        {"charge/recommend/channel", P::Reads<ChargeRecommendChannelResponse>()},
        {"charge/form/commit", P::Reads<ChargeFormCommitResponse>()},
        {"payment/user/channel", P::Reads<ChargeChannelPayCResponse>()},
        {"payment/order", P::Reads<CraeteOrderPayCResponse>()},
        {"payment/query", P::Reads<QueryOrderPayCResponse>()},
        {"kyc/token", P::Reads<KYCTokenResponse>()},
        {"kyc/submit", P::Reads<KYCCompleteResponse>()},
        {"kyc/info", P::Reads<KYCOptionalInfoResponse>()},
        {"kyc/reward", P::Reads<KYCOptionalGetRewardResponse>()},
        {"kyc/status", P::Reads<KYCStatusResponse>()},
        // The transport shows this path's warning of a coming stop to its caller
        // (ApiHttpManager::callbackPopupNoticeAPIs), which it can only do with the envelope read.
        {"game/start", P::Reads<Response>()},
    };
}

namespace {

using Args = RequestRegistry::Args;
using Emit = RequestRegistry::Emit;
using Table = RequestRegistry::Table;

// The callback of a scripted request: one line with the typed record of the path.
delegate_OnResult Printer(std::string className, std::shared_ptr<std::string> api, Emit emit) {
    // Takes the path through a shared string because this callback has to exist before the request
    // that knows the path. It is read only when a reply arrives.
    return [className = std::move(className), api = std::move(api),
            emit = std::move(emit)](const Response& r) {
        Json line = Json::object();
        line["send"] = className;
        line["api"] = *api;
        // The record is parsed back from its own text so that it nests as an object in the line;
        // assigned directly, it would be one quoted string.
        line["result"] = Json::parse(r.ToJson());
        emit(JsonHelper::Dump(line));
    };
}

// Builds T from the arguments the make function takes, prints its reply and posts it.
template <class T, class Make>
void Add(Table& table, const std::string& className, const char* kinds, Make make) {
    // The letters in kinds stand for the arguments in order, t for one read with Text and i for
    // one read with Int. They must agree with the indices the make function uses.
    RequestRegistry::Add(table, className, kinds,
                         [className, make](const Args& a, const Emit& emit) {
                             auto api = std::make_shared<std::string>();
                             // The order matters: the callback gets the still empty string, the
                             // constructed request then supplies its path, and only after that is
                             // it posted. A reply delivered during Post therefore already prints
                             // the right path.
                             std::shared_ptr<T> request = make(a, Printer(className, api, emit));
                             *api = request->api;
                             request->Post();
                         });
}

// For requests built from the callback alone, hence the empty kinds.
template <class T>
void AddPlain(Table& table, const std::string& className) {
    Add<T>(table, className, "",
           [](const Args&, delegate_OnResult cb) { return std::make_shared<T>(std::move(cb)); });
}

template <class T>
void AddOneText(Table& table, const std::string& className) {
    Add<T>(table, className, "t", [](const Args& a, delegate_OnResult cb) {
        return std::make_shared<T>(a.Text(0), std::move(cb));
    });
}

}  // namespace

// The quoted name is what a script sends and what Printer repeats under "send", so renaming a
// class does not change it, but editing the text breaks scripts that use it.
void ApiCatalogue::AddRequests(Table& table) {
    AddPlain<ChargeChannelRequest>(table, "ChargeChannelRequest");
    AddPlain<ChargeMallRequest>(table, "ChargeMallRequest");
    AddPlain<ChargeCreateCreditRequest>(table, "ChargeCreateCreditRequest");
    AddPlain<ChargeRecommendChannelRequest>(table, "ChargeRecommendChannelRequest");
    AddPlain<ChargeFormCommitRequest>(table, "ChargeFormCommitRequest");
    AddPlain<ChargeChannelPayCRequest>(table, "ChargeChannelPayCRequest");
    // "tti" pairs with Text(0), Text(1) and Int(2): the index counts through the whole argument
    // list and does not restart for each kind.
    Add<ChargeCreateRequest>(table, "ChargeCreateRequest", "tti",
                             [](const Args& a, delegate_OnResult cb) {
                                 return std::make_shared<ChargeCreateRequest>(
                                     a.Text(0), a.Text(1), a.Int(2), std::move(cb));
                             });
    Add<ChargeWebviewCommitRequest>(table, "ChargeWebviewCommitRequest", "ttt",
                                    [](const Args& a, delegate_OnResult cb) {
                                        return std::make_shared<ChargeWebviewCommitRequest>(
                                            a.Text(0), a.Text(1), a.Text(2), std::move(cb));
                                    });
    Add<CraeteOrderPayCRequest>(table, "CraeteOrderPayCRequest", "tii",
                                [](const Args& a, delegate_OnResult cb) {
                                    return std::make_shared<CraeteOrderPayCRequest>(
                                        a.Text(0), a.Int(1), a.Int(2), std::move(cb));
                                });
    AddOneText<QueryOrderPayCRequest>(table, "QueryOrderPayCRequest");
    AddOneText<KYCTokenRequest>(table, "KYCTokenRequest");
    // The same pairing with two arguments: "ti" is Text(0), then Int(1).
    Add<KYCCompleteRequest>(
        table, "KYCCompleteRequest", "ti", [](const Args& a, delegate_OnResult cb) {
            return std::make_shared<KYCCompleteRequest>(a.Text(0), a.Int(1), std::move(cb));
        });
    AddOneText<KYCOptionalInfoRequest>(table, "KYCOptionalInfoRequest");
    AddOneText<KYCOptionalGetRewardRequest>(table, "KYCOptionalGetRewardRequest");
    AddOneText<KYCStatusRequest>(table, "KYCStatusRequest");
}
