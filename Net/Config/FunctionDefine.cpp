#include "Net/Config/FunctionDefine.h"

#include <cmath>
#include <ctime>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Platform/Platform.h"
#include "Engine/Settings/Settings.h"
#include "Net/Api/ServerTimeTool.h"
#include "Util/DebugLog.h"
#include "Util/HelperFuncs.h"
#include "Util/RandomCenter.h"

void FunctionDefine::_Awake() {
    RequestPermissions();
    SetClientClock();
    LoadUserId();
    HelperFuncs::SetUserIdSource(gameObject()->engine(), [this] { return userId; });
}

void FunctionDefine::OnDestroy() {
    if (Instance == this)
        HelperFuncs::SetUserIdSource(gameObject()->engine(), {});
    InstanceMonoBase::OnDestroy();
}

void FunctionDefine::RequestPermissions() {
    auto& bridge = engine::AndroidBridge::Current();
    // Not awaited: the answer only matters to the calls that need the permission later.
    for (std::string_view permission : permissionStr) {
        const std::string p(permission);
        if (!bridge.CheckPermission(p))
            bridge.RequestPermission(p);
    }
}

void FunctionDefine::SetClientClock() {
    // The game's wall clock, so a replayed run sees the same server time.
    ServerTimeTool::Set(std::floor(gameObject()->engine().clock().WallNow()));
}

void FunctionDefine::LoadUserId() {
    const std::string key(userIdKey);
    userId = engine::Settings::GetInt(key, 0);
    if (userId != 0)
        return;
    userId = RandomCenter::Instance().GetIntRange(userIdMin, userIdMax);
    engine::Settings::SetInt(key, userId);
}

void FunctionDefine::OnChargeSucc(const Commodity& commodity) {
    chargeSuccessCallBackParams1.Invoke(commodity);
}

void FunctionDefine::OnChargeFailed(const Commodity& commodity, int /*errorCode*/,
                                    const std::string& /*errorMsg*/, bool /*isCallBack*/) {
    DebugLog::Log(DebugLog::Tagged(
        DebugLog::DepositError, "OnChargeFailed commondity id = " + std::to_string(commodity.id)));
    chargeFailCallBackParams1.Invoke(commodity);
}
