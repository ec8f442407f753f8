#pragma once

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Game/Stacks/Coin.h"
#include "Game/Stacks/CoinNo.h"
#include "Game/Stacks/StackMain.h"

// The flying look of a coin on its way to its slot; lives on the flying copy, so its tweens and
// delays end with it. The real coin waits hidden in its slot until the copy lands.
class CoinEffect : public engine::Component {
    ENGINE_COMPONENT(CoinEffect)
  public:
    // The coin in the stack whose look this copy carries; null once a level change took it.
    engine::Ref<Coin> realCoin;
    // Where the copy lands (the real coin's slot), and the angles it turns to in mid-flight.
    engine::Vector3 _pos{};
    engine::Vector3 _rot{};
    // Deal flight: the start angles; move flight: the destination's slot-0 angles.
    engine::Vector3 baseRot{};

    // Deal flight from the deal origin (or a rented stack) to the real coin's slot.
    static CoinEffect* SpawnCoinsEffect(CoinNo coinNo, float meshTime, const PosRot& coinPlRot,
                                        Coin* realCoin);
    // Move flight from a selected coin's place to slot coinAt - 1 of the destination.
    static CoinEffect* SpawnCoinsEffectAt(CoinNo coinNo, float meshTime, engine::Vector3 coinPlRot,
                                          int coinAt, Coin* realCoin, StackMain* destination);
    // The kinds GetEffectRot takes; any other kind reads as a turn to the right.
    struct RotKind {
        static constexpr int Sideways = 1;     // turn right or left, towards the target's x
        static constexpr int LandingTilt = 2;  // the tilt a coin lands with
    };
    static engine::Vector3 GetEffectRot(engine::Vector3 start, engine::Vector3 target, int kind);

  private:
    static CoinEffect* MakeCopy(CoinNo coinNo, engine::Vector3 position, engine::Vector3 euler);
    void StartDealFlight();
    void StartMoveFlight();
    void Land(bool showRealCoin);
};
