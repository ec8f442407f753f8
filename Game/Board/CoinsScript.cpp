#include "Game/Board/CoinsScript.h"

#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/UiManager.h"

void CoinsScript::PlayThisCoinSound(int index) {
    if (!AudioManager::IsSoundOn() || index < 0 || index >= static_cast<int>(audios.size()))
        return;
    engine::AudioSource* source = audios[index].get();
    if (!source || !source->enabled())
        return;
    if (AudioManager::Instance)
        AudioManager::Instance->MakeVibrate(VibrationType::Low, 45);
    // Coin clinks belong to the menus and end screens; during play the board has its own sounds.
    if (UiManager::NotPlayAndClosed())
        source->Play();
}
