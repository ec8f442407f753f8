/*
 * Puts a random picture from the win or lose list on the particle image before starting the burst;
 * an empty list leaves both image and particles untouched.
 */
#include "Game/Board/EmojiSelector.h"

#include "Engine/Core/Random.h"

const std::string& EmojiSelector::MainTexId() {
    static const std::string id = "_MainTex";
    return id;
}

void EmojiSelector::SelectEmoji(bool win) {
    const std::vector<std::string>& pictures = win ? winEmoji : loseEmoji;
    if (pictures.empty())
        return;
    const std::string& picture =
        pictures[engine::Random::Range(0, static_cast<int>(pictures.size()))];
    if (emojiMat)
        emojiMat->sprite = picture;
    if (emojiParticle)
        emojiParticle->Play();
}
