#include "Deposit/Panels/CreditCardUI.h"

#include "Deposit/Config/FunctionDefine.h"
#include "Deposit/Journal/PendingOrderJournal.h"
#include "Deposit/Panels/DepositInfoUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Notices.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/EventSystem.h"
#include "Net/PayCenter/QueryOrderRequest.h"
#include "Shell/Util/DebugLog.h"
#include "Shell/Util/HelperFuncs.h"

namespace {

struct FieldSpec {
    const char* child;
    const char* title;
    NIFType mode;
};

constexpr std::array<FieldSpec, 6> kFields = {{
    {"InputField_Number", "Card Number", NIFType::CardNumber},
    {"InputField_Date", "Vaild Thru", NIFType::CreditDate},
    {"InputField_CVC", "CVC", NIFType::CVC},
    {"InputField_First", "First Name", NIFType::EnName},
    {"InputField_Last", "Last Name", NIFType::EnName},
    {"InputField_Email", "Email", NIFType::Email},
}};

constexpr const char* kPageNotOpenedTopic = "payment-page-not-opened";
constexpr const char* kPageNotOpened =
    "The payment page cannot be opened on this device. Please contact us.";

engine::Button* ButtonAt(engine::GameObject* root, std::string_view path) {
    engine::GameObject* object = root ? root->Find(path) : nullptr;
    return object ? object->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

void CreditCardUI::_Awake() {
    BuildFields();
    BindButtons();
    HideCVCHelp();
    gameObject()->SetActive(false);
}

void CreditCardUI::BuildFields() {
    if (auto* view = gameObject()->Find("No_Main/ScrollView"))
        scrollRect = view->GetComponent<engine::ScrollRect>();
    engine::GameObject* content =
        scrollRect && scrollRect->content ? scrollRect->content.get() : gameObject();
    std::array<std::shared_ptr<NoticeInputField>*, 6> targets = {
        &if_cardnumber, &if_carddate, &if_cardcvc, &if_firstname, &if_lastname, &if_email};
    for (size_t i = 0; i < kFields.size(); ++i) {
        *targets[i] = std::make_shared<NoticeInputField>(content->Find(kFields[i].child),
                                                         kFields[i].title, kFields[i].mode);
        (*targets[i])->InputClearNotice = false;
    }
    if (engine::GameObject* cvc = if_cardcvc->gameObject())
        tf_floatCVC = cvc->Find("FloatCVC");
}

void CreditCardUI::BindButtons() {
    btn_confirm = ButtonAt(gameObject(), "No_Main/OnConfirm");
    closeBtn = ButtonAt(gameObject(), "No_Main/_OnClose_");
    gob_ClickCVC = gameObject()->Find("ClickCVC");
    engine::Ref<CreditCardUI> self = this;
    auto bind = [self](engine::Button* button, void (CreditCardUI::*method)()) {
        if (!button)
            return;
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self, method] {
            if (self)
                (self.get()->*method)();
        });
    };
    bind(btn_confirm.get(), &CreditCardUI::OnConfirm);
    bind(closeBtn.get(), &CreditCardUI::OnCloseBtn);
    bind(ButtonAt(if_cardcvc->gameObject(), "Title/HelpBtn"), &CreditCardUI::ShowFloatCVC);
    bind(ButtonAt(gameObject(), "ClickCVC"), &CreditCardUI::HideFloatCVC);
}

std::array<NoticeInputField*, 6> CreditCardUI::Fields() const {
    return {if_cardnumber.get(), if_carddate.get(), if_cardcvc.get(),
            if_firstname.get(),  if_lastname.get(), if_email.get()};
}

void CreditCardUI::Show(const Commodity& bought) {
    IsBrowserMode = false;
    commodity = bought;
    backShowUI = "DepositInfoUI";
    // The player confirms an amount, not a button.
    if (btn_confirm)
        if (auto* label = btn_confirm->gameObject()->Find("Label"))
            if (auto* text = label->GetComponent<engine::Text>())
                text->text = "PAY $" + HelperFuncs::AutoDoubleCash(bought.amount);
    gameObject()->SetActive(true);
}

void CreditCardUI::ClosePanel() {
    gameObject()->SetActive(false);
    if (!backShowUI.empty() && DepositInfoUI::Instance)
        DepositInfoUI::Instance->Show(commodity);
}

void CreditCardUI::CloseUI() {
    backShowUI.clear();
    gameObject()->SetActive(false);
}

void CreditCardUI::OnEnable() {
    ClearFields();
    if (btn_confirm)
        btn_confirm->gameObject()->SetActive(true);
}

// Card data must not outlive the form on screen: a hidden form holds no number and no CVC.
void CreditCardUI::OnDisable() {
    engine::Notices::Withdraw(kPageNotOpenedTopic);
    ClearFields();
    HideCVCHelp();
}

void CreditCardUI::ClearFields() {
    for (NoticeInputField* field : Fields()) {
        if (!field)
            continue;
        field->SetValueText("");
        // An emptied field formats the next digits as if typed afresh.
        field->lastLength = 0;
        if (field->noticePanel)
            field->noticePanel->Clear();
    }
}

bool CreditCardUI::CheckField(NoticeInputField& field, size_t index) {
    switch (index) {
        case 0:
            return field.CheckCardNumber(true);
        case 1:
            return field.CheckDateLen7(true);
        case 2:
            return field.CheckCVC(true);
        case 3:
            return field.CheckFirstName(true);
        case 4:
            return field.CheckLastName(true);
        default:
            return field.CheckEmail(true);
    }
}

void CreditCardUI::Update() {
    checkCount = 0;
    const auto fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i])
            continue;
        if (fields[i]->Value().empty()) {
            if (fields[i]->noticePanel)
                fields[i]->noticePanel->Clear();
        } else if (CheckField(*fields[i], i)) {
            ++checkCount;
        }
    }
    if (!btn_confirm)
        return;
    const bool usable = checkCount == int(fields.size());
    if (btn_confirm->interactable && !usable) {
        auto& events = engine::EventSystem::Current();
        if (events.currentSelectedGameObject() == btn_confirm->gameObject())
            events.SetSelectedGameObject(nullptr);
    }
    btn_confirm->interactable = usable;
}

void CreditCardUI::ShowFloatCVC() {
    if (!tf_floatCVC)
        return;
    if (gob_ClickCVC)
        gob_ClickCVC->SetActive(true);
    tf_floatCVC->SetActive(true);
    engine::Tweens::Kill(tf_floatCVC.get());
    engine::Transform& bubble = tf_floatCVC->transform();
    engine::Vector3 scale = bubble.localScale();
    bubble.SetLocalScale({scale.x, 0, scale.z});
    engine::Sequence sequence;
    sequence.Append(
        engine::Tweens::Scale(bubble, engine::Vector3{scale.x, 1, scale.z}, kFloatGrowSeconds)
            .SetEase(engine::Ease::OutBack));
    sequence.AppendInterval(kFloatShownSeconds);
    ShrinkFloatCVC(sequence);
}

void CreditCardUI::HideFloatCVC() {
    if (!tf_floatCVC)
        return;
    engine::Tweens::Kill(tf_floatCVC.get());
    engine::Sequence sequence;
    ShrinkFloatCVC(sequence);
}

void CreditCardUI::ShrinkFloatCVC(engine::Sequence& sequence) {
    engine::Transform& bubble = tf_floatCVC->transform();
    const engine::Vector3 scale = bubble.localScale();
    sequence.Append(
        engine::Tweens::Scale(bubble, engine::Vector3{scale.x, 0, scale.z}, kFloatShrinkSeconds)
            .SetEase(engine::Ease::InBack));
    engine::Ref<CreditCardUI> self = this;
    sequence.AppendCallback([self] {
        if (self)
            self->HideCVCHelp();
    });
    sequence.SetTarget(tf_floatCVC.get());
}

void CreditCardUI::HideCVCHelp() {
    if (tf_floatCVC)
        tf_floatCVC->SetActive(false);
    if (gob_ClickCVC)
        gob_ClickCVC->SetActive(false);
}

DepositChargeData CreditCardUI::OrderRecord() const {
    DepositChargeData record;
    record.name = "credit_card";
    record.app_order_id = HelperFuncs::GenerateOrderId(HelperFuncs::GetUserId());
    record.amount = commodity.amount;
    record.call_back_url = callbackUrl;
    record.currency = "USD";
    record.charge_id = commodity.id;
    return record;
}

namespace {

// "12/30" and "12/2030" both name December 2030.
std::pair<std::string, std::string> MonthAndYear(const std::string& date) {
    const size_t slash = date.find('/');
    const std::string month = date.substr(0, slash);
    const std::string second = slash == std::string::npos ? "" : date.substr(slash + 1);
    return {month, date.size() == 5 ? "20" + second : second};
}

}  // namespace

// The card number and the CVC travel only in the request body, which the transport masks in
// its logs; nothing here writes them anywhere.
void CreditCardUI::OnConfirm() {
    const DepositChargeData record = OrderRecord();
    engine::Ref<CreditCardUI> self = this;
    auto request =
        std::make_shared<LaunchCreditCardRequest>([self, record](const std::string& text) {
            if (self)
                self->OnConfirm_PayC(record, text);
        });
    const auto [month, year] = MonthAndYear(if_carddate->Value());
    request->AddParam("app_order_id", record.app_order_id);
    request->AddParam("amount", record.amount);
    request->AddParam("callback_url", record.call_back_url);
    request->AddParam("currency", record.currency);
    request->AddParam("country", std::string("US"));
    request->AddParam("card_number", if_cardnumber->ToCardNumber());
    request->AddParam("cvc", if_cardcvc->Value());
    request->AddParam("year", year);
    request->AddParam("month", month);
    request->AddParam("first_name", if_firstname->Value());
    request->AddParam("last_name", if_lastname->Value());
    request->AddParam("email", if_email->Value());
    request->AddParam("white_list", std::string());
    request->SetWaitName(std::string(WaitName));
    request->Post();
}

void CreditCardUI::OnConfirm_PayC(const DepositChargeData& record, const std::string& text) {
    std::optional<LaunchCreditCardResponse> answer =
        PayCenterResponse::TryToObject<LaunchCreditCardResponse>(text, "CreditCardUI");
    launchCreditCardPayResponse = answer.value_or(LaunchCreditCardResponse{});
    hasLaunchResponse = true;
    // Journalled before any checkout or query, so that a game killed from here on still learns
    // what became of a payment the card may already have made.
    if (!launchCreditCardPayResponse.data.order_no.empty())
        DepositInfoUI::JournalPayCenterOrder(record.app_order_id,
                                             launchCreditCardPayResponse.data.order_no, commodity);
    if (!answer || answer->IsFailed()) {
        DebugLog::Log(std::string(DebugLog::HttpError) + "OnConfirm_PayC: status=" +
                      std::to_string(launchCreditCardPayResponse.Status()) + " " +
                      launchCreditCardPayResponse.ErrorString() + std::string(DebugLog::End));
        ConfirmCommit_PayC(launchCreditCardPayResponse.data.order_no);
        return;
    }
    DebugLog::Log(std::string(DebugLog::Deposit) + "OnConfirm_PayC.order_no => " +
                  answer->data.order_no + std::string(DebugLog::End));
    GoOnByStep(record);
}

void CreditCardUI::GoOnByStep(const DepositChargeData& record) {
    const LaunchCreditCardResponse::Data& data = launchCreditCardPayResponse.data;
    if (data.step == "wait_form") {
        Failed();
        ChargeFailed("wait_form");
    } else if (data.step == "webview") {
        OpenWebCheckout(record);
    } else if (data.step == "complete") {
        ConfirmCommit_PayC(data.order_no);
    } else if (data.step == "browser") {
        IsBrowserMode = true;
        if (!engine::Platform::Current().OpenURL(data.url)) {
            HelperFuncs::ShowNotification(kPageNotOpened);
            engine::Notices::Post(kPageNotOpenedTopic, kPageNotOpened);
        }
    }
}

// A page that cannot end (no address, no end markers) or scripts that do not decipher would
// leave the player on a checkout that never confirms: those fail here.
void CreditCardUI::OpenWebCheckout(const DepositChargeData& record) {
    const LaunchCreditCardResponse::Data& data = launchCreditCardPayResponse.data;
    WebCheckoutParams params;
    params.order_no = data.order_no;
    params.order_id = record.app_order_id;
    params.url = data.url;
    params.charge_id = record.charge_id;
    params.sub_string = data.monitor.sub_string;
    params.deposite_type = "credit_card";
    params.currency = record.currency;
    try {
        params.javascripts = data.HelperToJavaScript();
    } catch (const std::exception& e) {
        DebugLog::LogError(std::string("CreditCardUI: the page scripts do not decipher: ") +
                           e.what());
        Failed();
        return;
    }
    if (params.url.empty() || !params.sub_string || params.sub_string->empty() ||
        !WebCheckoutCanvas::Instance) {
        Failed();
        return;
    }
    WebCheckoutCanvas::Instance->Show(commodity, params);
}

void CreditCardUI::OnApplicationFocus(bool focused) {
    if (!focused || !IsBrowserMode || !hasLaunchResponse)
        return;
    IsBrowserMode = false;
    ConfirmCommit_PayC(launchCreditCardPayResponse.data.order_no);
}

void CreditCardUI::ConfirmCommit_PayC(const std::string& orderNo) {
    if (orderNo.empty()) {
        DebugLog::Log("ConfirmCommit_PayC order_no = null");
        Failed();
        return;
    }
    PendingOrderJournal::Instance().Update(orderNo, order_state::kConfirming);
    engine::Ref<CreditCardUI> self = this;
    auto request =
        std::make_shared<QueryOrderRequest>(orderNo, [self, orderNo](const std::string& text) {
            if (self)
                self->OnConfirmCommit_PayC(orderNo, text);
        });
    request->SetWaitName(std::string(WaitName));
    request->Get();
}

void CreditCardUI::OnConfirmCommit_PayC(const std::string& orderNo, const std::string& text) {
    const std::optional<QueryOrderResponse> answer =
        PayCenterResponse::TryToObject<QueryOrderResponse>(text, "CreditCardUI");
    if (!answer || answer->IsFailed()) {
        Failed();
        ChargeFailed(answer ? answer->ErrorString() : "");
        return;
    }
    if (answer->data.State() == QueryOrderState::PaySuccess) {
        backShowUI.clear();
        PendingOrderJournal::Instance().CreditPaid(orderNo, order_path::kPayCenter, commodity);
        ClosePanel();
        return;
    }
    DebugLog::Log(std::string(DebugLog::HttpError) + answer->ConfirmResultText() +
                  std::string(DebugLog::End));
    Failed();
    ChargeFailed(answer->ErrorMessage());
}

void CreditCardUI::Failed() {
    HelperFuncs::ShowNotification(FailedNotice);
}

void CreditCardUI::ChargeFailed(const std::string& message) {
    if (FunctionDefine::Instance)
        FunctionDefine::Instance->OnChargeFailed(commodity, -1, message, true);
}
