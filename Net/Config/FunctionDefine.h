#pragma once

#include <array>
#include <string>
#include <string_view>

#include "Net/Api/Commodity.h"
#include "Net/Config/CallbackDef.h"
#include "Util/InstanceMonoBase.h"
#include "Util/StoredKeys.h"

// The payment module's configuration (deployment settings, read from the deployment file before
// the scene starts), the device's user id and the two lists through which every checkout reports
// the outcome of a charge.
class FunctionDefine : public InstanceMonoBase<FunctionDefine> {
    ENGINE_COMPONENT(FunctionDefine)
  public:
    static constexpr std::string_view userIdKey = StoredKeys::UserId;
    static constexpr std::array<std::string_view, 2> permissionStr = {
        "android.permission.READ_PHONE_STATE", "android.permission.ACCESS_NETWORK_STATE"};
    static constexpr int userIdMin = 10000;
    static constexpr int userIdMax = 50000;

    // Deployment settings.
    std::string payCenterUrl;
    std::string payCenterAppKey;
    std::string payCenterAppSecret;
    bool isOpenMessageEncrypt = false;
    std::string messageEncryptKey;
    std::string authKey;
    std::string buildCode;
    bool isPayCenter = false;
    std::string serverEmail;
    // True while the local sandbox serves both services: a test mode in which no money moves.
    bool isSandbox = false;

    CallbackList<const Commodity&> chargeSuccessCallBackParams1;
    CallbackList<const Commodity&> chargeFailCallBackParams1;
    int userId = 0;

    void OnDestroy() override;
    void OnChargeSucc(const Commodity& commodity);
    void OnChargeFailed(const Commodity& commodity, int errorCode, const std::string& errorMsg,
                        bool isCallBack);

  protected:
    void _Awake() override;

  private:
    void RequestPermissions();
    void SetClientClock();
    void LoadUserId();
};
