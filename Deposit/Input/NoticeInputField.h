/*
 * Declares a form field that joins a text input, a notice row and a typing mode. The mode is held
 * as state beside the last text length and a spare string. Text goes in and out through the value
 * methods, and each check gives its outcome as a bool.
 */
#pragma once

#include <memory>
#include <string>

#include "Deposit/Input/BaseCell.h"
#include "Deposit/Input/NIFType.h"
#include "Deposit/Input/NoticePanel.h"
#include "Engine/UI/InputField.h"

// One field of a form: its title, its typing filter, the card-number and expiry-date formatting,
// its checks and the notice row that shows their outcome.
class NoticeInputField : public BaseCell {
  public:
    NoticeInputField(engine::GameObject* element, const std::string& title, NIFType mode);
    ~NoticeInputField() override;
    // A copy is impossible because the notice panel has a single owner.
    NoticeInputField(const NoticeInputField&) = delete;
    NoticeInputField& operator=(const NoticeInputField&) = delete;

    engine::Ref<engine::InputField> inputField;
    // Empty until assigned, then owned by this field and destroyed with it.
    std::unique_ptr<NoticePanel> noticePanel;
    NIFType Mode = NIFType::Null;
    int lastLength = 0;
    bool InputClearNotice = true;
    std::string temp_value;

    void Init(NIFType mode);
    void InitMode();
    void OnValueChanged(const std::string& text);

    std::string ToCardNumber() const;
    std::string Value() const;
    void SetValueText(const std::string& text);  // writes, running the change handler
    int LimitLength() const;
    void SetLimitLength(int limit);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    void SetValue(const std::string& text);
    void SetPlaceholderText(const std::string& text);
    bool CheckModeValue();

    bool CheckCardNumber(bool showR);
    bool CheckDateLen7(bool showR);
    bool CheckDateLen5(bool showR);
    bool CheckCVC(bool showR);
    bool CheckFirstName(bool showR);
    bool CheckLastName(bool showR);
    bool CheckEmail(bool showR);
    bool CheckPassword(bool showR);
    bool CheckCash(double limit);
    bool CheckCashNoMark(double limit);
    bool CheckInviteCode();
    bool CheckCountry();
    bool CheckCountryCode();
    bool CheckProvince();
    bool CheckCity();
    bool CheckAddress();
    bool CheckZipCode();
    bool CheckZipCodeUS();
    bool CheckBirthday();
    bool CheckPhoneNumber();
    bool CheckDefault();

    // Static, so a digit string can be tested without a field. The Luhn rule doubles every second
    // digit from the right, takes 9 off any result above 9, and wants a sum divisible by 10: 18
    // gives 8 + 2 = 10 and passes.
    static bool LuhnCheck(const std::string& digits);

  private:
    void FormatCardNumber(const std::string& text);
    void FormatCreditDate(const std::string& text);
    void PutText(const std::string& text, int caret);
    bool Verdict(bool passed, const char* message, bool showR = false);
    bool NotEmpty(const char* message);
    std::string handlerKey_;
};
