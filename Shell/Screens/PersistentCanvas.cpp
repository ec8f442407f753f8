/*
 * Refreshes the coin counter on enable and plays the coin flourish for animTime seconds. Start
 * finds the animator and measures its clip, and PlayCoinPart shows the object, plays it and
 * schedules the hiding.
 */
#include "Shell/Screens/PersistentCanvas.h"

#include "Shell/Screens/Extensions.h"
#include "Shell/Screens/UiManager.h"

void PersistentCanvas::OnEnable() {
    if (UiManager::Instance)
        UiManager::Instance->RefreshCoinText();
}

void PersistentCanvas::Start() {
    if (!partCoinParticle && partCoin)
        partCoinParticle = partCoin->GetComponent<engine::Animator>();
    if (!partCoinParticle)
        return;
    // With no default clip named, the first entry in clips is measured. A length of zero leaves
    // animTime at its preset value.
    const std::string& clip =
        partCoinParticle->defaultClip.empty() && !partCoinParticle->clips.empty()
            ? partCoinParticle->clips.begin()->first
            : partCoinParticle->defaultClip;
    if (const float length = partCoinParticle->ClipLength(clip); length > 0)
        animTime = length;
}

void PersistentCanvas::PlayCoinPart() {
    if (!partCoin)
        return;
    partCoin->SetActive(true);
    if (partCoinParticle) {
        partCoinParticle->SetEnabled(true);
        partCoinParticle->Play();
    }
    Extensions::Wait(this, animTime, [this] {
        // The references are tested again because they may have changed during the wait.
        if (partCoinParticle) {
            partCoinParticle->Stop();
            partCoinParticle->SetEnabled(false);
        }
        if (partCoin)
            partCoin->SetActive(false);
    });
}
