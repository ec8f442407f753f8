/*
 * Shows a coin's mesh at once or after a delay, prints its number and turns a mystery coin into a
 * numbered one. Start decides by meshOn whether the mesh first waits meshTime seconds.
 * SetGrayCoinTo takes the coin's identity and look from a board template and changes this object
 * in place.
 */
#include "Game/Stacks/Coin.h"

#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/UI/ParticleEffect.h"
#include "Game/Board/GameManager.h"
#include "Shell/Feedback/AudioManager.h"
#include "Shell/Screens/SceneRefs.h"
#include "Shell/Screens/UiManager.h"

void Coin::Start() {
    SetData();
}

void Coin::SetData() {
    if (meshOn) {
        SetMeshVisible(true);
        return;
    }
    SetMeshVisible(false);
    StartRoutine(ShowMeshAfter(meshTime));
}

engine::Routine Coin::ShowMeshAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    MeshOn();
}

void Coin::MeshOn() {
    SetMeshVisible(true);
}

// Switches the mesh object only when its state differs, so repeated calls leave it alone.
void Coin::SetMeshVisible(bool visible) {
    if (coinMesh && coinMesh->gameObject()->activeSelf() != visible)
        coinMesh->gameObject()->SetActive(visible);
}

bool Coin::IsMeshVisible() const {
    return coinMesh && coinMesh->gameObject()->activeSelf();
}

void Coin::SetText(int no) {
    for (auto& label : noTxts)
        if (label)
            label->text = std::to_string(no);
}

void Coin::ShowQueMark(bool show) {
    if (queMark)
        queMark->SetActive(show);
}

void Coin::SetGrayCoinTo(CoinNo to) {
    GameManager* manager = SceneRef(&UiManager::gameManager);
    Coin* source = manager ? manager->GetCoin(to, nullptr, nullptr) : nullptr;
    // Checked before any effect plays, so a failed lookup leaves the mystery coin as it was.
    if (!source) {
        engine::Log::Warning("Coin: no template for " + CoinNoName(to) +
                             " to reveal a mystery coin");
        return;
    }
    if (manager->partMerge) {
        engine::GameObject* burst =
            engine::Instantiate(*manager->partMerge->gameObject(), transform());
        burst->transform().SetPosition(transform()->position());
        if (auto* effect = burst->GetComponent<engine::ParticleEffect>())
            effect->Play();
    }
    if (AudioManager::IsVibrateOn() && AudioManager::Instance)
        AudioManager::Instance->LowVibrate();
    // Number, material and label come from the same template, so what the coin counts as agrees
    // with what it shows. A template without a first label gives blank text.
    coinNo = source->coinNo;
    if (coinMesh && source->coinMesh)
        coinMesh->material = source->coinMesh->material;
    const std::string text =
        !source->noTxts.empty() && source->noTxts.front() ? source->noTxts.front()->text : "";
    for (auto& label : noTxts)
        if (label)
            label->text = text;
    ShowQueMark(false);
}
