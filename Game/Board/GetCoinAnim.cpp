/*
 * Labels the popup with `coin` as it stands on enable, then destroys it at 2.1, once the 2-second
 * rise has ended.
 */
#include "Game/Board/GetCoinAnim.h"

#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Tween/Tween.h"

void GetCoinAnim::OnEnable() {
    if (coinTxt)
        coinTxt->text = "+" + std::to_string(coin);
    engine::Transform& t = gameObject()->transform();
    engine::Tweens::Move(t, t.position() + engine::Vector3::Up(), 2);
    engine::Destroy(gameObject(), 2.1);
}
