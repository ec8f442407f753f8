/*
 * Presents the won coins with a sound and particles, then leaves through a short wait that ends in
 * a scene reload.
 */
#include "Shell/Screens/SuccessCanvas.h"

#include <string>

#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/UiManager.h"

void SuccessCanvas::OnEnable() {
    // The amount is printed only here, so finalCoins has to be set before the screen is enabled.
    if (countAdding)
        countAdding->text = std::to_string(finalCoins);
    if (AudioManager::Instance)
        AudioManager::Instance->PlayTrivialSounds(AudioManager::Instance->lvlComplete.get());
    if (celebrationParticle)
        celebrationParticle->Play();
}

void SuccessCanvas::MoveToNextLevel() {
    // A second tap while the reload is pending must not queue a second one.
    if (originalBtn)
        originalBtn->interactable = false;
    UiManager* manager = UiManager::Instance;
    if (!manager)
        return;
    Extensions::Wait(manager, 0.02f, [manager] { manager->HomeScreenLoad(); });
}
