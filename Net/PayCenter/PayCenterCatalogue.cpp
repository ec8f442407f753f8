#include "Net/PayCenter/PayCenterCatalogue.h"

#include <memory>
#include <string>
#include <utility>

#include "Net/Api/AESTool.h"
#include "Net/Api/JsonHelper.h"
#include "Net/Config/FunctionDefine.h"
#include "Net/PayCenter/GetMerchantRequest.h"
#include "Net/PayCenter/LaunchApplePayRequest.h"
#include "Net/PayCenter/LaunchCashAppRequest.h"
#include "Net/PayCenter/LaunchCreditCardRequest.h"
#include "Net/PayCenter/LaunchPaypalRequest.h"
#include "Net/PayCenter/QueryOrderRequest.h"
#include "Net/RequestRegistry.h"

namespace {

// Every launch and query gets five attempts: a payment must not fail on one dropped exchange.
void LaunchKnobs(PayCenterRequest& request, const char* api) {
    request.api = api;
    // Counts all attempts, the first included: the transport takes one off before each send, so 5
    // allows the first try and four retries.
    request.repeat = 5;
    request.repeatSpace = 1.0f;
}

}  // namespace

LaunchPaypalRequest::LaunchPaypalRequest(delegate_OnResult onResult)
    : PayCenterRequest(std::move(onResult)) {
    LaunchKnobs(*this, "payments/paypal");
}

LaunchCashAppRequest::LaunchCashAppRequest(delegate_OnResult onResult)
    : PayCenterRequest(std::move(onResult)) {
    LaunchKnobs(*this, "payments/citcon_cashapp");
}

LaunchCreditCardRequest::LaunchCreditCardRequest(delegate_OnResult onResult)
    : PayCenterRequest(std::move(onResult)) {
    LaunchKnobs(*this, "payments/credit_card");
}

LaunchApplePayRequest::LaunchApplePayRequest(delegate_OnResult onResult)
    : PayCenterRequest(std::move(onResult)) {
    LaunchKnobs(*this, "payments/apple_pay");
}

GetMerchantRequest::GetMerchantRequest(const std::string& group, delegate_OnResult onResult)
    : PayCenterRequest(std::move(onResult)) {
    LaunchKnobs(*this, "pay/merchant");
    AddParam("group", group);
    // Without a configuration the version is sent as an empty text rather than left out.
    AddParam("version", FunctionDefine::Instance ? FunctionDefine::Instance->buildCode : "");
}

QueryOrderRequest::QueryOrderRequest(const std::string& orderNo, delegate_OnResult onResult)
    : PayCenterRequest(std::move(onResult)) {
    LaunchKnobs(*this, "client/orders/query");
    // Must follow LaunchKnobs, which would otherwise set the pause back to one second.
    repeatSpace = 2.0f;
    timeout = 60;
    AddParam("order_no", orderNo);
}

// An absent or empty helper list gives nullopt, while a list whose helpers are all skipped gives
// an empty vector, so callers can tell the two apart.
std::optional<std::vector<JavaScript>> LaunchCreditCardResponse::Data::HelperToJavaScript() const {
    if (!helpers || helpers->empty())
        return std::nullopt;
    const std::string secret =
        FunctionDefine::Instance ? FunctionDefine::Instance->payCenterAppSecret : "";
    std::vector<JavaScript> scripts;
    for (const Helper& helper : *helpers) {
        if (helper.sub_string.empty() || helper.content.empty())
            continue;
        // Exactly one '#' is accepted. "ab#cd" has it at 2, so "ab" becomes the IV and "cd" the
        // ciphertext; "abcd" and "a#b#c" are skipped.
        const size_t hash = helper.content.find('#');
        if (hash == std::string::npos || helper.content.find('#', hash + 1) != std::string::npos)
            continue;
        // Built anew for each helper, because each brings its own IV.
        const AESTool tool(secret, helper.content.substr(0, hash), engine::CipherMode::CBC,
                           engine::CipherPadding::PKCS7);
        JavaScript script;
        script.sub_string = helper.sub_string;
        script.script = tool.Decipher(helper.content.substr(hash + 1));
        scripts.push_back(std::move(script));
    }
    return scripts;
}

namespace {

using Args = RequestRegistry::Args;
using Emit = RequestRegistry::Emit;
using Table = RequestRegistry::Table;
using OnText = PayCenterRequest::delegate_OnResult;

// The callback of a scripted request: one line with the text the transport delivered.
OnText Printer(std::string className, std::shared_ptr<std::string> api, Emit emit) {
    return [className = std::move(className), api = std::move(api),
            emit = std::move(emit)](const std::string& text) {
        Json line = Json::object();
        line["send"] = className;
        line["api"] = *api;
        line["text"] = text;
        // Invalid UTF-8 in a reply is replaced, since the default handler would throw inside the
        // callback.
        emit(line.dump(-1, ' ', false, Json::error_handler_t::replace));
    };
}

// Builds T from the arguments the make function takes, prints its reply and sends it the way
// its callers do.
template <class T, class Make>
void Add(Table& table, const std::string& className, const char* kinds, bool get, Make make) {
    RequestRegistry::Add(table, className, kinds,
                         [className, get, make](const Args& a, const Emit& emit) {
                             auto api = std::make_shared<std::string>();
                             std::shared_ptr<T> request = make(a, Printer(className, api, emit));
                             *api = request->api;
                             if (get)
                                 request->Get();
                             else
                                 request->Post();
                         });
}

template <class T>
void AddPlain(Table& table, const std::string& className) {
    Add<T>(table, className, "", false,
           [](const Args&, OnText cb) { return std::make_shared<T>(std::move(cb)); });
}

}  // namespace

void PayCenterCatalogue::AddRequests(Table& table) {
    AddPlain<LaunchPaypalRequest>(table, "LaunchPaypalRequest");
    AddPlain<LaunchCashAppRequest>(table, "LaunchCashAppRequest");
    AddPlain<LaunchCreditCardRequest>(table, "LaunchCreditCardRequest");
    AddPlain<LaunchApplePayRequest>(table, "LaunchApplePayRequest");
    Add<GetMerchantRequest>(table, "GetMerchantRequest", "t", false, [](const Args& a, OnText cb) {
        return std::make_shared<GetMerchantRequest>(a.Text(0), std::move(cb));
    });
    Add<QueryOrderRequest>(table, "QueryOrderRequest", "t", true, [](const Args& a, OnText cb) {
        return std::make_shared<QueryOrderRequest>(a.Text(0), std::move(cb));
    });
}
