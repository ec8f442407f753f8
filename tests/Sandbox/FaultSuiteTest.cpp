// Every fault the sandbox can put on an answer, on every path of both catalogues: what reaches
// the caller, and that the overlay, the path and the frame loop come through it. Rows are the
// paths with a request built as its callers build it; columns are the faults with what each
// transport must make of them.
#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FaultSuiteFixture.h"
#include "Net/Api/ChargeRequests.h"
#include "Net/Api/HttpRespCode.h"
#include "Net/PayCenter/GetMerchantRequest.h"
#include "Net/PayCenter/LaunchApplePayRequest.h"
#include "Net/PayCenter/LaunchCashAppRequest.h"
#include "Net/PayCenter/LaunchCreditCardRequest.h"
#include "Net/PayCenter/LaunchPaypalRequest.h"
#include "Net/PayCenter/PayCenterResponse.h"
#include "Net/PayCenter/QueryOrderRequest.h"
#include "Sandbox/FaultList.h"

namespace fault_suite {
namespace {

using Json = nlohmann::json;
using OnText = PayCenterRequest::delegate_OnResult;

// What a path needs to exist before its request is valid, made through the real clients.
enum class Needs { Nothing, BackendOrder, PayCenterOrderNo, PayCenterAppOrderId };

struct PathRow {
    std::string path;  // as the fault list and the catalogue write it
    Needs needs = Needs::Nothing;
    // One of the two: the request of the path, given the prepared reference and a fresh id.
    std::function<std::shared_ptr<HttpRequest>(const std::string&, delegate_OnResult)> api;
    std::function<std::shared_ptr<PayCenterRequest>(const std::string&, const std::string&, OnText)>
        payCenter;
    bool get = false;
    // The reply's "data" is a list, so a fault that writes a member into it leaves a reply that
    // no longer maps to the record.
    bool listData = false;
};

// What a caller of each transport must be given for one fault.
enum class ApiGets {
    Success,   // one reply, code 0
    Code,      // one reply carrying the fault's code, not retried
    Nothing,   // a swallowed code: no reply, not retried
    Failures,  // every attempt used; one reply per attempt, or one at the end
};
enum class PayCenterGets {
    Success,  // the answer text, status 1
    Failed,   // the answer or the failure envelope, status 0
    Raw,      // the bytes as they came: the caller's reading turns them down
    Nothing,  // every attempt used, nothing delivered
};

struct FaultColumn {
    std::string name;
    std::string rule;   // KIND[=VALUE]
    bool slow = false;  // attempts run into the time-out
    ApiGets api;
    int apiCode = 0;
    // The start of each failure's error text; "{api}" stands for the path.
    std::string apiError;
    PayCenterGets payCenter;
    // The whole delivered text, when the transport makes it; "" to skip.
    std::string payCenterText;
};

constexpr const char* kRefused =
    "Request Successfully, but server error. Status Code: 500-Internal Server Error, Text: "
    "sandbox fault: HTTP 500";

std::vector<FaultColumn> Columns() {
    using A = ApiGets;
    using P = PayCenterGets;
    const std::string envelope = std::string(R"({"info":"","status":0,"error":{"error_code":0,)") +
                                 R"("error_msg":")" + kRefused + R"("}})";
    return {
        {"Delay", "delay=60", false, A::Success, 0, "", P::Success, ""},
        {"Status500", "status=500", false, A::Failures, HttpRespCode::HttpClientError,
         std::string("[{api}]: error=") + kRefused, P::Failed, envelope},
        {"CodeServerError", "code=1000", false, A::Code, 1000, "", P::Failed, ""},
        {"CodeServerStopped", "code=1129", false, A::Nothing, 0, "", P::Failed, ""},
        {"Step", "step=complete", false, A::Success, 0, "", P::Success, ""},
        {"State", "state=3", false, A::Success, 0, "", P::Success, ""},
        {"Reset", "reset", false, A::Failures, HttpRespCode::Error,
         "result=Error, error=", P::Nothing, ""},
        {"Hang", "hang", true, A::Failures, HttpRespCode::TimedOut,
         "result=TimedOut, error=", P::Nothing, ""},
        {"Garbage", "garbage", false, A::Failures, HttpRespCode::SerializeFail, "", P::Raw, ""},
        {"Truncate", "truncate", false, A::Failures, HttpRespCode::Error,
         "result=Error, error=", P::Nothing, ""},
        {"Huge", "huge", false, A::Failures, HttpRespCode::Error,
         "result=Error, error=", P::Nothing, ""},
        {"ChunkedHuge", "chunked-huge", false, A::Failures, HttpRespCode::Error,
         "result=Error, error=", P::Nothing, ""},
    };
}

using ApiBuilder =
    std::function<std::shared_ptr<HttpRequest>(const std::string&, delegate_OnResult)>;

PathRow ApiRow(const std::string& path, Needs needs, ApiBuilder build) {
    PathRow row;
    row.path = path;
    row.needs = needs;
    row.api = std::move(build);
    return row;
}
PathRow PayCenterRow(const std::string& path, Needs needs) {
    PathRow row;
    row.path = path;
    row.needs = needs;
    return row;
}

PathRow ListData(PathRow row) {
    row.listData = true;
    return row;
}

template <class T>
PathRow Plain(const std::string& path) {
    return ApiRow(path, Needs::Nothing,
                  [](const std::string&, delegate_OnResult cb) { return std::make_shared<T>(cb); });
}
template <class T>
PathRow Kyc(const std::string& path) {
    return ApiRow(path, Needs::Nothing, [](const std::string&, delegate_OnResult cb) {
        return std::make_shared<T>("L1", cb);
    });
}

void AddOrder(PayCenterRequest& request, const std::string& appOrderId) {
    request.AddParam("app_order_id", appOrderId);
    request.AddParam("amount", 5.0);
    request.AddParam("callback_url", std::string("http://"));
    request.AddParam("currency", std::string("USD"));
}
template <class T>
PathRow Launch(const std::string& path) {
    PathRow row = PayCenterRow(path, Needs::Nothing);
    row.payCenter = [](const std::string&, const std::string& fresh, OnText cb) {
        auto request = std::make_shared<T>(cb);
        AddOrder(*request, fresh);
        return request;
    };
    return row;
}

std::vector<PathRow> Rows() {
    std::vector<PathRow> rows = {
        ListData(Plain<ChargeChannelRequest>("charge/channel")),
        Plain<ChargeMallRequest>("charge/mall"),
        Plain<ChargeCreateCreditRequest>("charge/create/credit_card"),
        Plain<ChargeRecommendChannelRequest>("charge/recommend/channel"),
        Plain<ChargeFormCommitRequest>("charge/form/commit"),
        Plain<ChargeChannelPayCRequest>("payment/user/channel"),
        ApiRow("charge/create/", Needs::Nothing,
               [](const std::string&, delegate_OnResult cb) {
                   return std::make_shared<ChargeCreateRequest>("", "paypal", 1, cb);
               }),
        ApiRow("charge/webview/commit", Needs::BackendOrder,
               [](const std::string& orderId, delegate_OnResult cb) {
                   return std::make_shared<ChargeWebviewCommitRequest>(orderId, "", "", cb);
               }),
        ApiRow("payment/order", Needs::Nothing,
               [](const std::string&, delegate_OnResult cb) {
                   return std::make_shared<CraeteOrderPayCRequest>("paypal", 2, 0, cb);
               }),
        ApiRow("payment/query", Needs::PayCenterAppOrderId,
               [](const std::string& appOrderId, delegate_OnResult cb) {
                   return std::make_shared<QueryOrderPayCRequest>(appOrderId, cb);
               }),
        Kyc<KYCTokenRequest>("kyc/token"),
        ApiRow("kyc/submit", Needs::Nothing,
               [](const std::string&, delegate_OnResult cb) {
                   return std::make_shared<KYCCompleteRequest>("L1", 1, cb);
               }),
        Kyc<KYCOptionalInfoRequest>("kyc/info"),
        Kyc<KYCOptionalGetRewardRequest>("kyc/reward"),
        Kyc<KYCStatusRequest>("kyc/status"),
        Launch<LaunchPaypalRequest>("payments/paypal"),
        Launch<LaunchCashAppRequest>("payments/citcon_cashapp"),
        Launch<LaunchApplePayRequest>("payments/apple_pay"),
    };
    PathRow card = Launch<LaunchCreditCardRequest>("payments/credit_card");
    card.payCenter = [](const std::string&, const std::string& fresh, OnText cb) {
        auto request = std::make_shared<LaunchCreditCardRequest>(cb);
        AddOrder(*request, fresh);
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, const char*>>{{"country", "US"},
                                                              {"card_number", "4242424242424242"},
                                                              {"cvc", "737"},
                                                              {"year", "2030"},
                                                              {"month", "12"},
                                                              {"first_name", "Ada"},
                                                              {"last_name", "Lovelace"},
                                                              {"email", "ada@example.com"},
                                                              {"white_list", ""}})
            request->AddParam(key, std::string(value));
        return request;
    };
    rows.push_back(card);
    PathRow merchant = PayCenterRow("pay/merchant", Needs::Nothing);
    merchant.payCenter = [](const std::string&, const std::string&, OnText cb) {
        return std::make_shared<GetMerchantRequest>("suite", cb);
    };
    rows.push_back(merchant);
    PathRow query = PayCenterRow("client/orders/query", Needs::PayCenterOrderNo);
    query.payCenter = [](const std::string& orderNo, const std::string&, OnText cb) {
        return std::make_shared<QueryOrderRequest>(orderNo, cb);
    };
    query.get = true;
    rows.push_back(query);
    return rows;
}

// A hung attempt ends after this long: longer than the longest frame the suite allows, so a
// transport that waited on the network inside a frame would show.
constexpr double kSlowAttemptSeconds = 0.5;

// Faults affect this many answers: far more than any request's attempts, so what is left
// tells how many reached the sandbox.
constexpr int kFaultCount = 1000;

class FaultSuiteTest
    : public TransportsAgainstSandbox<::testing::TestWithParam<std::tuple<PathRow, FaultColumn>>> {
  protected:
    const PathRow& row() const { return std::get<0>(GetParam()); }
    const FaultColumn& column() const { return std::get<1>(GetParam()); }

    struct Reply {
        int code;
        std::string error;
    };
    std::vector<Reply> replies_;
    std::vector<std::string> texts_;

    delegate_OnResult ApiSink() {
        return [this](const Response& r) { replies_.push_back({r.code, r.error}); };
    }
    OnText TextSink() {
        return [this](const std::string& text) { texts_.push_back(text); };
    }
    size_t Delivered() const { return replies_.size() + texts_.size(); }

    // Sends the row's request once, with an overlay name, and returns its knobs.
    struct Knobs {
        int attempts;
        bool callOnceWhenError;
    };
    // Sends the row's request with the given sinks; a null sink counts for nothing.
    Knobs SendWith(const std::string& prepared, bool slow, delegate_OnResult onReply, OnText onText,
                   std::function<void()> onNoAnswer) {
        const std::string fresh = "suite-" + std::to_string(++orders_);
        if (row().api) {
            auto request = row().api(prepared, std::move(onReply));
            request->waitName = "DepositInfoUI";
            request->OnNoAnswer = std::move(onNoAnswer);
            Transports().gameBackend.timeoutScale =
                (slow ? kSlowAttemptSeconds : 5.0) / request->timeout;
            const Knobs knobs{request->repeat, request->CallOnceWhenError};
            request->Post();
            return knobs;
        }
        auto request = row().payCenter(prepared, fresh, std::move(onText));
        request->SetWaitName("DepositInfoUI");
        request->OnNoAnswer = std::move(onNoAnswer);
        Transports().payCenter.timeoutScale = (slow ? kSlowAttemptSeconds : 5.0) / request->timeout;
        const Knobs knobs{request->repeat, false};
        if (row().get)
            request->Get();
        else
            request->Post();
        return knobs;
    }
    Knobs Send(const std::string& prepared, bool slow) {
        return SendWith(prepared, slow, ApiSink(), TextSink(), [this] { ++noAnswers_; });
    }
    // A second request while the path is out is dropped: no reply, and the word that none
    // comes for a caller that asked for it.
    void SendDuplicate(const std::string& prepared, bool slow) {
        SendWith(
            prepared, slow, [this](const Response&) { ++duplicateReplies_; },
            [this](const std::string&) { ++duplicateReplies_; }, [this] { ++duplicateNoAnswers_; });
    }
    bool Settle() {
        return RunUntil([this] { return Quiet(); });
    }

    // The references a path's request needs, made without faults through the same clients.
    std::string Prepare() {
        switch (row().needs) {
            case Needs::BackendOrder: {
                std::string orderId;
                std::make_shared<ChargeCreateRequest>("", "paypal", 1, [&](const Response& r) {
                    orderId = Json::parse(r.ToJson())["data"]["order_id"];
                })->Post();
                EXPECT_TRUE(RunUntil([&] { return !orderId.empty() && Quiet(); }));
                return orderId;
            }
            case Needs::PayCenterOrderNo:
            case Needs::PayCenterAppOrderId: {
                const std::string appOrderId = "prepared-" + std::to_string(++orders_);
                std::string orderNo;
                auto launch = std::make_shared<LaunchPaypalRequest>([&](const std::string& text) {
                    orderNo = Json::parse(text)["data"]["order_no"];
                });
                AddOrder(*launch, appOrderId);
                launch->Post();
                EXPECT_TRUE(RunUntil([&] { return !orderNo.empty() && Quiet(); }));
                return row().needs == Needs::PayCenterOrderNo ? orderNo : appOrderId;
            }
            case Needs::Nothing:
                break;
        }
        return {};
    }

    // The column's promise for this row: a written member turns a list into an object, and the
    // reply no longer maps to the path's record.
    FaultColumn Expected() const {
        FaultColumn c = column();
        if (row().listData && (c.rule.starts_with("step=") || c.rule.starts_with("state="))) {
            c.api = ApiGets::Failures;
            c.apiCode = HttpRespCode::SerializeFail;
        }
        return c;
    }
    // Every attempt reaches the sandbox. A reset may cost one more: libcurl sends a request once
    // again on a fresh connection when the kept-alive one it chose (left open by the request
    // that prepared the row) closes before any byte of an answer.
    void ExpectAllAttempts(const Knobs& knobs, int attemptsSeen) const {
        const int replayed = column().rule == "reset" && row().needs != Needs::Nothing ? 1 : 0;
        EXPECT_GE(attemptsSeen, knobs.attempts);
        EXPECT_LE(attemptsSeen, knobs.attempts + replayed);
    }

    void ExpectApiReplies(const Knobs& knobs, int attemptsSeen) {
        const FaultColumn c = Expected();
        switch (c.api) {
            case ApiGets::Success:
            case ApiGets::Code:
                ASSERT_EQ(replies_.size(), 1u);
                EXPECT_EQ(replies_[0].code, c.apiCode) << replies_[0].error;
                EXPECT_EQ(attemptsSeen, 1) << "an answered request is not sent again";
                break;
            case ApiGets::Nothing:
                EXPECT_TRUE(replies_.empty());
                EXPECT_EQ(attemptsSeen, 1);
                break;
            case ApiGets::Failures: {
                ExpectAllAttempts(knobs, attemptsSeen);
                const size_t expected = knobs.callOnceWhenError ? 1u : size_t(knobs.attempts);
                ASSERT_EQ(replies_.size(), expected);
                std::string prefix = c.apiError;
                if (const size_t at = prefix.find("{api}"); at != std::string::npos)
                    prefix.replace(at, 5, row().path);
                for (const Reply& reply : replies_) {
                    EXPECT_EQ(reply.code, c.apiCode) << reply.error;
                    EXPECT_FALSE(reply.error.empty());
                    EXPECT_EQ(reply.error.rfind(prefix, 0), 0u) << reply.error;
                }
                break;
            }
        }
    }

    void ExpectPayCenterTexts(const Knobs& knobs, int attemptsSeen) {
        const FaultColumn& c = column();
        if (c.payCenter == PayCenterGets::Nothing) {
            EXPECT_TRUE(texts_.empty()) << texts_[0];
            ExpectAllAttempts(knobs, attemptsSeen);
            return;
        }
        ASSERT_EQ(texts_.size(), 1u);
        EXPECT_EQ(attemptsSeen, 1) << "a delivered answer is not sent again";
        const Json reply = Json::parse(texts_[0], nullptr, false);
        if (c.payCenter == PayCenterGets::Raw) {
            EXPECT_TRUE(reply.is_discarded()) << texts_[0];
            return;
        }
        ASSERT_FALSE(reply.is_discarded()) << texts_[0];
        if (!c.payCenterText.empty()) {
            EXPECT_EQ(texts_[0], c.payCenterText);
        }
        const auto envelope = PayCenterResponse::ToObject<PayCenterResponse>(texts_[0]);
        EXPECT_EQ(envelope.IsFailed(), c.payCenter == PayCenterGets::Failed) << texts_[0];
        if (c.rule.starts_with("code=")) {
            EXPECT_EQ(reply["error"]["error_code"], std::stoi(c.rule.substr(5)));
        }
        if (c.rule == "step=complete") {
            EXPECT_EQ(reply["data"]["step"], "complete");
        }
        if (c.rule == "state=3") {
            EXPECT_EQ(reply["data"]["status"], 3);
        }
    }

    int orders_ = 0;
    int noAnswers_ = 0;
    int duplicateReplies_ = 0;
    int duplicateNoAnswers_ = 0;
};

TEST_P(FaultSuiteTest, TheCallerGetsWhatItsTransportPromisesAndThePathComesThrough) {
    const std::string prepared = Prepare();
    ASSERT_TRUE(Quiet());
    ASSERT_EQ(
        Faults().AddRules({row().path + ":" + column().rule + "*" + std::to_string(kFaultCount)}),
        "");
    const Knobs knobs = Send(prepared, column().slow);
    SendDuplicate(prepared, column().slow);
    ASSERT_TRUE(Settle()) << "the path never came to rest";
    EXPECT_EQ(duplicateReplies_, 0);
    EXPECT_EQ(duplicateNoAnswers_, 1);
    const bool nothingComes = row().api ? Expected().api == ApiGets::Nothing
                                        : column().payCenter == PayCenterGets::Nothing;
    EXPECT_EQ(noAnswers_, nothingComes ? 1 : 0) << "the end without a reply is told once";
    const int attemptsSeen = kFaultCount - RemainingOfFirstFault();
    if (row().api)
        ExpectApiReplies(knobs, attemptsSeen);
    else
        ExpectPayCenterTexts(knobs, attemptsSeen);

    EXPECT_TRUE(sawOverlay_) << "the overlay showed while the request was out";
    EXPECT_TRUE(Waiting().empty()) << Waiting()[0];
    EXPECT_FALSE(ApiHttpManager::uniqueAPIs().contains(row().path));
    EXPECT_FALSE(PayCenterHttpManager::uniqueAPIs().contains(row().path));
    // The frame loop never waited on the network.
    EXPECT_LT(longestFrame_, std::chrono::milliseconds(400));

    // With the fault gone the same path takes the next request and answers it.
    Faults().Clear();
    replies_.clear();
    texts_.clear();
    Send(prepared, false);
    ASSERT_TRUE(RunUntil([this] { return Delivered() > 0 && Quiet(); }));
    ASSERT_EQ(Delivered(), 1u);
    if (row().api) {
        EXPECT_EQ(replies_[0].code, 0) << replies_[0].error;
    } else {
        EXPECT_EQ(PayCenterResponse::ToObject<PayCenterResponse>(texts_[0]).Status(), 1)
            << texts_[0];
    }
    EXPECT_TRUE(Waiting().empty());
}

// Short names in gtest's output in place of a byte dump of the builders.
void PrintTo(const PathRow& row, std::ostream* out) {
    *out << row.path;
}
void PrintTo(const FaultColumn& column, std::ostream* out) {
    *out << column.rule;
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<PathRow, FaultColumn>>& info) {
    std::string path = std::get<0>(info.param).path;
    for (char& c : path)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return path + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EveryPathEveryFault, FaultSuiteTest,
                         ::testing::Combine(::testing::ValuesIn(Rows()),
                                            ::testing::ValuesIn(Columns())),
                         CaseName);

}  // namespace
}  // namespace fault_suite
