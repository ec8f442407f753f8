/*
 * Runs the card form from its opening to the news of the order it starts. Show stores the pack and
 * activates the object, OnEnable empties the fields, Update checks them and gates the confirm
 * button, and OnConfirm hands the typed card to the order's launch. The result does not come back
 * from that call but through the listener registered in _Awake. Clearing is tied to enabling and
 * disabling, so whichever way the form is hidden, its fields are emptied.
 */
#include "Deposit/Panels/CreditCardUI.h"

#include <tuple>

#include "Deposit/Panels/DepositInfoUI.h"
#include "Deposit/WebCheckout/WebCheckoutCanvas.h"
#include "Engine/Core/Notices.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/EventSystem.h"
#include "Net/Config/FunctionDefine.h"
#include "Util/DebugLog.h"
#include "Util/HelperFuncs.h"

namespace {

struct FieldSpec {
    const char* child;
    const char* title;
    NIFType mode;
};

// The order of the rows is a contract: BuildFields stores row i in target i, and Fields and
// CheckField use the same positions. Moving a row alone would, for example, check an e-mail
// address as a last name.
constexpr std::array<FieldSpec, 6> kFields = {{
    {"InputField_Number", "Card Number", NIFType::CardNumber},
    {"InputField_Date", "Vaild Thru", NIFType::CreditDate},
    {"InputField_CVC", "CVC", NIFType::CVC},
    {"InputField_First", "First Name", NIFType::EnName},
    {"InputField_Last", "Last Name", NIFType::EnName},
    {"InputField_Email", "Email", NIFType::Email},
}};

engine::Button* ButtonAt(engine::GameObject* root, std::string_view path) {
    engine::GameObject* object = root ? root->Find(path) : nullptr;
    return object ? object->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

// The fields must exist before BindButtons, which reaches the help button through the CVC field.
// The object hides itself last, with its listener already registered, so order news still reaches
// a hidden form.
void CreditCardUI::_Awake() {
    BuildFields();
    BindButtons();
    HideCVCHelp();
    ListenToPurchases();
    gameObject()->SetActive(false);
}

void CreditCardUI::BuildFields() {
    if (auto* view = gameObject()->Find("No_Main/ScrollView"))
        scrollRect = view->GetComponent<engine::ScrollRect>();
    // Without a scroll view, or one with no content, the fields are looked up under the form
    // itself.
    engine::GameObject* content =
        scrollRect && scrollRect->content ? scrollRect->content.get() : gameObject();
    // Pointers to the members, in the order of kFields, let one loop fill all six.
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
    // Clearing before adding leaves one action per press even if binding runs again. A button the
    // scene lacks is skipped.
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

// The raw pointers are for use on the spot, as the members keep ownership. They are null until
// BuildFields has run, which is why callers test each one.
std::array<NoticeInputField*, 6> CreditCardUI::Fields() const {
    return {if_cardnumber.get(), if_carddate.get(), if_cardcvc.get(),
            if_firstname.get(),  if_lastname.get(), if_email.get()};
}

void CreditCardUI::Show(const Commodity& bought) {
    IsBrowserMode = false;
    // The pack is static, so it outlasts this call: OnConfirm orders it and ClosePanel hands it
    // back to the channel panel.
    commodity = bought;
    // ClosePanel only tests whether this is empty; any text at all means going back to the channel
    // panel.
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

// Forgetting the way back first means that a later ClosePanel will not reopen the channel panel.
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
    // The notice about a page that did not open belongs to this form's attempt and goes away with
    // it.
    engine::Notices::Withdraw(WebCheckoutCanvas::PageNotOpenedTopic);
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

// The index is the position in Fields, and the default branch serves index 5, the e-mail.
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
    // The count starts from zero each frame, so it reflects the present text and not past passes.
    checkCount = 0;
    const auto fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i])
            continue;
        // An empty field does not count as passed, but its notice is cleared, so an untouched form
        // shows no complaints.
        if (fields[i]->Value().empty()) {
            if (fields[i]->noticePanel)
                fields[i]->noticePanel->Clear();
        } else if (CheckField(*fields[i], i)) {
            ++checkCount;
        }
    }
    if (!btn_confirm)
        return;
    // Five valid fields and one empty give 5 against 6, so the button stays off. A missing field
    // is never counted either and has the same effect.
    const bool usable = checkCount == int(fields.size());
    // This must run before interactable is overwritten below, since it acts only on the change
    // from usable to unusable. The button then gives up the selection if it holds it.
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
    // This object's button is bound to HideFloatCVC, so a tap on it closes the bubble before its
    // time is up.
    if (gob_ClickCVC)
        gob_ClickCVC->SetActive(true);
    tf_floatCVC->SetActive(true);
    // An earlier animation is ended first; otherwise its shrinking and its closing callback would
    // work against the bubble just opened.
    engine::Tweens::Kill(tf_floatCVC.get());
    engine::Transform& bubble = tf_floatCVC->transform();
    engine::Vector3 scale = bubble.localScale();
    // The bubble starts flat and grows to full height. Growing, resting and shrinking take 0.3 +
    // 2.0 + 0.2 = 2.5 seconds in all.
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
    // Ending the running sequence drops the rest of its wait, and the shrinking starts from
    // whatever height the bubble has reached.
    engine::Tweens::Kill(tf_floatCVC.get());
    engine::Sequence sequence;
    ShrinkFloatCVC(sequence);
}

// The common ending of both sequences; callers have already checked that the bubble exists. When
// called from ShowFloatCVC the height read here is still 0, which does no harm because only x and
// z are taken from it.
void CreditCardUI::ShrinkFloatCVC(engine::Sequence& sequence) {
    engine::Transform& bubble = tf_floatCVC->transform();
    const engine::Vector3 scale = bubble.localScale();
    sequence.Append(
        engine::Tweens::Scale(bubble, engine::Vector3{scale.x, 0, scale.z}, kFloatShrinkSeconds)
            .SetEase(engine::Ease::InBack));
    engine::Ref<CreditCardUI> self = this;
    // The objects are switched off only after the shrinking has played; doing it at once would cut
    // the animation short.
    sequence.AppendCallback([self] {
        if (self)
            self->HideCVCHelp();
    });
    // The target ties the sequence to the bubble, which is how the Kill calls above find it.
    sequence.SetTarget(tf_floatCVC.get());
}

void CreditCardUI::HideCVCHelp() {
    if (tf_floatCVC)
        tf_floatCVC->SetActive(false);
    if (gob_ClickCVC)
        gob_ClickCVC->SetActive(false);
}

namespace {

// "12/30" and "12/2030" both name December 2030.
std::pair<std::string, std::string> MonthAndYear(const std::string& date) {
    // Without a slash the whole text is the month and the year is empty.
    const size_t slash = date.find('/');
    const std::string month = date.substr(0, slash);
    const std::string second = slash == std::string::npos ? "" : date.substr(slash + 1);
    // The length tells the two forms apart: "12/30" has 5 characters and gives "2030", while
    // "12/2030" has 7 and keeps its year as typed.
    return {month, date.size() == 5 ? "20" + second : second};
}

}  // namespace

// The card number and the CVC go from the fields straight into the launch's body; the order's
// record never holds them.
CardDetails CreditCardUI::TypedCard() const {
    CardDetails card;
    card.number = if_cardnumber->ToCardNumber();
    card.cvc = if_cardcvc->Value();
    std::tie(card.month, card.year) = MonthAndYear(if_carddate->Value());
    card.firstName = if_firstname->Value();
    card.lastName = if_lastname->Value();
    card.email = if_email->Value();
    card.callbackUrl = callbackUrl;
    return card;
}

// A second press for the same pack while the first order's outcome is unknown launches that
// order again (the same app_order_id), so one intent is never charged twice.
void CreditCardUI::OnConfirm() {
    // The card is a local that ends with this method, so the pointer given to Launch is good only
    // during that call.
    const CardDetails card = TypedCard();
    Purchases::Instance().Begin(commodity, "credit_card", order_path::kPayCenter)->Launch(&card);
}

void CreditCardUI::ListenToPurchases() {
    engine::Ref<CreditCardUI> self = this;
    Purchases::Instance().Listen([self](const Purchase& purchase, const PurchaseNews& news) {
        if (self)
            self->OnPurchaseNews(purchase, news);
    });
}

void CreditCardUI::OnPurchaseNews(const Purchase& purchase, const PurchaseNews& news) {
    // The other panel listens to the same news, so each one picks out its own channels.
    if (purchase.Record().channel != "credit_card")
        return;
    // Refreshed on news of every kind for a card order, so the flag also drops once the purchase
    // is no longer in the browser.
    IsBrowserMode = purchase.InBrowser();
    switch (news.kind) {
        case PurchaseNews::Kind::Checkout:
            if (WebCheckoutCanvas::Instance)
                WebCheckoutCanvas::Instance->Show(purchase.Record().pack, purchase.CheckoutPage());
            break;
        case PurchaseNews::Kind::Browser:
            // If the platform reports that it could not open the page, the player is told instead
            // of being left waiting.
            if (!engine::Platform::Current().OpenURL(purchase.CheckoutPage().url))
                WebCheckoutCanvas::TellPageNotOpened();
            break;
        case PurchaseNews::Kind::Credited:
            // Cleared before ClosePanel, which would otherwise bring the channel panel back for a
            // pack already paid for.
            backShowUI.clear();
            if (gameObject()->activeSelf())
                ClosePanel();
            break;
        default:
            break;
    }
}

void CreditCardUI::OnApplicationFocus(bool focused) {
    if (focused)
        Purchases::Instance().OnFocus();
}

void CreditCardUI::ConfirmCommit_PayC(const std::string& orderNo) {
    // An empty or unknown order number ends in a log line and the failure notice, with nothing
    // confirmed.
    const auto purchase = Purchases::Instance().Of(orderNo);
    if (orderNo.empty() || !purchase) {
        DebugLog::Log("ConfirmCommit_PayC order_no = null");
        Failed();
        return;
    }
    purchase->Confirm(1, "", "", std::string(WaitName));
}

void CreditCardUI::Failed() {
    HelperFuncs::ShowNotification(FailedNotice);
}
