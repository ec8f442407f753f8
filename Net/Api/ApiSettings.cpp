/*
 * Reads FunctionDefine's instance afresh on each call and tests it for null first, so a call made
 * before the payment configuration exists yields an empty string or false.
 */
#include "Net/Api/ApiSettings.h"

#include "Net/Config/FunctionDefine.h"

std::string ApiSettings::BaseUrl() {
    return FunctionDefine::Instance ? FunctionDefine::Instance->payCenterUrl : std::string();
}

std::string ApiSettings::AuthKey() {
    return FunctionDefine::Instance ? FunctionDefine::Instance->authKey : std::string();
}

bool ApiSettings::IsOpenMessageEncrypt() {
    return FunctionDefine::Instance && FunctionDefine::Instance->isOpenMessageEncrypt;
}

std::string ApiSettings::MessageEncryptKey() {
    return FunctionDefine::Instance ? FunctionDefine::Instance->messageEncryptKey : std::string();
}
