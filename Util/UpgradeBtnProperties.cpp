/*
 * Pushes values into the button's widgets, each method doing nothing when the reference it needs
 * is unset.
 */
#include "Util/UpgradeBtnProperties.h"

void UpgradeBtnProperties::SetLevelTxtValue(const std::string& value) {
    if (levelTxt)
        levelTxt->text = value;
}

void UpgradeBtnProperties::SetCoinTxtValue(const std::string& value) {
    if (coinTxt)
        coinTxt->text = value;
}

void UpgradeBtnProperties::PlayMyParticles() {
    if (myBtnParticle)
        myBtnParticle->Play();
}

void UpgradeBtnProperties::SetStateCoinValue(int state) {
    // With three sprites, only states 0 to 2 change the picture.
    if (imgBtn && state >= 0 && state < static_cast<int>(stateSprites.size()))
        imgBtn->sprite = stateSprites[state];
}
