#pragma once

#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/ParticleEffect.h"

// A burst of happy or sad pictures.
class EmojiSelector : public engine::Component {
    ENGINE_COMPONENT(EmojiSelector)
  public:
    engine::Ref<engine::ParticleEffect> emojiParticle;
    // Sprite names; one is drawn at random per burst.
    std::vector<std::string> loseEmoji;
    std::vector<std::string> winEmoji;
    // The particle's material; the engine's materials carry no textures, so the picture is the
    // sprite of the image that draws the particles.
    engine::Ref<engine::Image> emojiMat;

    void SelectEmoji(bool win);
    // The shader name of the main texture ("_MainTex"), looked up once.
    static const std::string& MainTexId();
};
