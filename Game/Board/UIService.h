#pragma once

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Graphic.h"

// The deal, price and shuffle buttons; every operation leaves a missing widget alone.
class UIService {
  public:
    // True: the deal button, interactable, and the ad-deal object hidden; false: the reverse.
    static void ShowDeal(engine::Button* dealBtn, engine::GameObject* dealAdBtn, bool showDeal);
    // "FREE" for a price of 0 or less; the icon shows either way.
    static void SetPriceLabel(engine::Text* text, engine::GameObject* icon, int price);
    static void ApplyShuffleState(bool on, engine::Button* shuffleBtn);
    static void SetButtonInteractable(engine::Button* button, bool interactable);
};
