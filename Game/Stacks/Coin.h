#pragma once

#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Graphic.h"
#include "Game/Stacks/CoinNo.h"

// One coin; its visible body is a child visual so the coin can sit in its slot while the look
// is still flying there.
class Coin : public engine::Component {
    ENGINE_COMPONENT(Coin)
  public:
    CoinNo coinNo = CoinNo::Coin1;
    // The body; its material is the coin's colour.
    engine::Ref<engine::MeshRenderer> coinMesh;
    // The faces' labels, every one showing the printed number.
    std::vector<engine::Ref<engine::Text>> noTxts;
    // The question mark, shown only on the middle one of three mystery coins.
    engine::Ref<engine::GameObject> queMark;
    // Whether the body shows at once when the coin first wakes; if not, it shows after meshTime
    // seconds, as the flying copy lands.
    bool meshOn = true;
    float meshTime = 0;

    void Start() override;

    // First activation: the creator sets meshOn and meshTime right after the copy is made, so
    // this runs from Start, after them.
    void SetData();
    void MeshOn();
    // Shows or hides the body (with its labels).
    void SetMeshVisible(bool visible);
    bool IsMeshVisible() const;
    void SetText(int no);
    // Turns a mystery coin into the given number in place.
    void SetGrayCoinTo(CoinNo coinNo);
    void ShowQueMark(bool show);

  private:
    engine::Routine ShowMeshAfter(float seconds);
};
