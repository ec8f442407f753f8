/*
 * Plays the level-lost sound and shows the final coin count when the screen is enabled.
 */
#include "Shell/Screens/GameOverCanvas.h"

#include <string>

#include "Shell/Feedback/AudioManager.h"

void GameOverCanvas::OnEnable() {
    if (AudioManager::Instance)
        AudioManager::Instance->PlayTrivialSounds(AudioManager::Instance->lvlFail.get());
    if (!countAdding)
        return;
    // finalCoins must be set before enabling, since the text is written just here.
    valueToAdd = finalCoins;
    countAdding->text = std::to_string(valueToAdd);
}
