/*
 * Makes a flying copy of a coin, lets it wait its turn, moves it along an arc and removes it on
 * landing. Both spawn functions build the copy with MakeCopy and fill in its fields; the delayed
 * start function reads those fields later. Each flight runs two sequences side by side, one for
 * the angles and one for the position, and the position sequence ends in Land. Only the deal
 * flight makes the real coin visible on landing.
 */
#include "Game/Board/CoinEffect.h"

#include "Engine/Core/Engine.h"
#include "Engine/Tween/Tween.h"
#include "Game/Board/GameManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"

using engine::GameObject;
using engine::Sequence;
namespace Tweens = engine::Tweens;
using engine::Vector3;

namespace {
// Angles in degrees. The two turns differ only in the sign of y; the landing tilt goes 17 degrees
// beyond their x of -90.
constexpr Vector3 kTurnRight{-90, 90, 0};
constexpr Vector3 kTurnLeft{-90, -90, 0};
constexpr Vector3 kLandingTilt{-107, 180, 0};

}  // namespace

Vector3 CoinEffect::GetEffectRot(Vector3 start, Vector3 target, int kind) {
    // Only x counts: from x 0 to x 2 the coin turns right, and with equal x it turns left.
    if (kind == RotKind::Sideways)
        return start.x < target.x ? kTurnRight : kTurnLeft;
    if (kind == RotKind::LandingTilt)
        return kLandingTilt;
    return kTurnRight;
}

// Returns null when there is no board or no coin for the number; both spawn functions then give up
// without scheduling a flight.
CoinEffect* CoinEffect::MakeCopy(CoinNo coinNo, Vector3 position, Vector3 euler) {
    GameManager* manager = SceneRef(&UiManager::gameManager);
    Coin* source = manager ? manager->GetCoin(coinNo, nullptr, nullptr) : nullptr;
    if (!source)
        return nullptr;
    GameObject* copy = engine::Instantiate(*source->gameObject());
    copy->name = "Flight";
    copy->transform().SetPosition(position);
    copy->transform().SetEulerAngles(euler);
    copy->SetActive(true);
    if (Coin* look = copy->GetComponent<Coin>())
        look->meshOn = true;
    return copy->AddComponent<CoinEffect>();
}

CoinEffect* CoinEffect::SpawnCoinsEffect(CoinNo coinNo, float meshTime, const PosRot& coinPlRot,
                                         Coin* realCoin) {
    CoinEffect* effect = MakeCopy(coinNo, coinPlRot.first, coinPlRot.second);
    if (!effect)
        return nullptr;
    effect->realCoin = realCoin;
    // Without a real coin the copy comes down where it started.
    effect->_pos = realCoin ? realCoin->transform()->position() : coinPlRot.first;
    effect->_rot = kTurnRight;
    effect->baseRot = coinPlRot.second;
    // Needs no null check: MakeCopy has already returned null if there was no board.
    const GameManager* manager = SceneRef(&UiManager::gameManager);
    // The wait is what meshTime leaves after one moveSpeed. A meshTime of moveSpeed + spawnSpeed *
    // 2, as for the third coin of a dealt group, gives a wait of spawnSpeed * 2, so the coins
    // leave one after another.
    Extensions::Wait(effect, meshTime - manager->moveSpeed,
                     [effect] { effect->StartDealFlight(); });
    return effect;
}

CoinEffect* CoinEffect::SpawnCoinsEffectAt(CoinNo coinNo, float meshTime, Vector3 coinPlRot,
                                           int coinAt, Coin* realCoin, StackMain* destination) {
    const GameManager* manager = SceneRef(&UiManager::gameManager);
    // Checked before the copy is made, because the start height and the slot angles are needed for
    // it.
    if (!manager || !destination)
        return nullptr;
    const GameObject* slot0 = destination->SlotAt(0);
    const Vector3 slotRot = slot0 ? slot0->transform().localEulerAngles() : Vector3{};
    // Begins selectedCoinY above the given place, at the height of a selected coin.
    const Vector3 start = coinPlRot + Vector3::Up() * manager->selectedCoinY;
    CoinEffect* effect = MakeCopy(coinNo, start, slotRot);
    if (!effect)
        return nullptr;
    effect->realCoin = realCoin;
    effect->_pos = destination->GetCoinPos(coinAt);
    effect->_rot = GetEffectRot(coinPlRot, effect->_pos, RotKind::Sideways);
    effect->baseRot = slotRot;
    Extensions::Wait(effect, meshTime - manager->moveSpeed,
                     [effect] { effect->StartMoveFlight(); });
    return effect;
}

// With a moveSpeed of 0.6 the turn takes 0.6 + 0.3 = 0.9 seconds, as long as the jump, and the
// final drop takes 0.2 more. The copy therefore has its resting angles before it settles into the
// slot.
void CoinEffect::StartDealFlight() {
    const GameManager* manager = SceneRef(&UiManager::gameManager);
    const float speed = manager ? manager->moveSpeed : 1;
    const float lift = manager ? manager->newDealYpos : 0.1f;
    engine::Transform& t = *transform();
    Sequence turn;
    turn.Append(Tweens::LocalRotate(t, _rot, speed))
        .Append(Tweens::LocalRotate(t, kLandingTilt, speed * 0.5f))
        .AppendCallback([this] { transform()->SetEulerAngles(baseRot); });
    // Both sequences carry the copy as their target, which is how the single Kill in Land reaches
    // them.
    turn.SetTarget(gameObject());
    Sequence flight;
    flight.Append(Tweens::Jump(t, _pos + Vector3{0, lift, 0}, 4, 1, speed * 1.5f))
        .Append(Tweens::Move(t, _pos, speed / 3))
        .AppendCallback([this] { Land(true); });
    flight.SetTarget(gameObject());
}

void CoinEffect::StartMoveFlight() {
    const GameManager* manager = SceneRef(&UiManager::gameManager);
    const float speed = manager ? manager->moveSpeed : 1;
    const float lift = manager ? manager->selectedCoinY : 0.3f;
    // The real coin is put in its slot as the flight starts, not when it ends.
    if (realCoin)
        realCoin->transform()->SetPosition(_pos);
    engine::Transform& t = *transform();
    Sequence turn;
    turn.Append(Tweens::LocalRotate(t, _rot, speed / 3))
        .Append(Tweens::LocalRotate(t, GetEffectRot(t.position(), _pos, RotKind::LandingTilt),
                                    speed / 3))
        .AppendCallback([this] { transform()->SetEulerAngles(baseRot); });
    turn.SetTarget(gameObject());
    Sequence flight;
    // The jump ends a third of the lift above the slot, and the short move closes that gap: a lift
    // of 0.3 leaves 0.1. With a moveSpeed of 0.6 the copy lands after 0.6 + 0.15 = 0.75 seconds.
    flight.Append(Tweens::Jump(t, _pos + Vector3{0, lift / 3, 0}, 1.1f, 1, speed))
        .Append(Tweens::Move(t, _pos, speed * 0.25f))
        .AppendCallback([this] { Land(false); });
    flight.SetTarget(gameObject());
}

void CoinEffect::Land(bool showRealCoin) {
    // The real coin may be gone already (a level change); the copy still cleans up after itself.
    if (showRealCoin && realCoin)
        realCoin->MeshOn();
    // Tweens are stopped before the object goes, so that none is left working on a destroyed
    // transform.
    Tweens::Kill(gameObject());
    engine::Destroy(gameObject());
}
