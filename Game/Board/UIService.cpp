/*
 * Writes text, visibility and interactability straight to the widgets passed in and keeps no state
 * of its own, so each call has to carry the wanted state.
 */
#include "Game/Board/UIService.h"

#include <string>

void UIService::ShowDeal(engine::Button* dealBtn, engine::GameObject* dealAdBtn, bool showDeal) {
    // With both widgets present exactly one ends up active; with either missing, neither changes.
    if (!dealBtn || !dealAdBtn)
        return;
    if (showDeal) {
        if (dealAdBtn->activeSelf())
            dealAdBtn->SetActive(false);
        dealBtn->gameObject()->SetActive(true);
        dealBtn->interactable = true;
        return;
    }
    dealAdBtn->SetActive(true);
    dealBtn->gameObject()->SetActive(false);
    dealBtn->interactable = false;
}

void UIService::SetPriceLabel(engine::Text* text, engine::GameObject* icon, int price) {
    if (!text)
        return;
    // A price of 0 or below reads FREE, and the icon is shown even then.
    text->text = price <= 0 ? "FREE" : std::to_string(price);
    if (icon)
        icon->SetActive(true);
}

void UIService::ApplyShuffleState(bool on, engine::Button* shuffleBtn) {
    if (!shuffleBtn)
        return;
    shuffleBtn->interactable = on;
    shuffleBtn->gameObject()->SetActive(on);
}

void UIService::SetButtonInteractable(engine::Button* button, bool interactable) {
    if (button)
        button->interactable = interactable;
}
