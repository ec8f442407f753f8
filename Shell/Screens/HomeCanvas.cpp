/*
 * Writes the level label at start and schedules the removal of the tap cover.
 */
#include "Shell/Screens/HomeCanvas.h"

#include <cstdlib>

#include "Shell/Screens/Extensions.h"

void HomeCanvas::Start() {
    if (levelTxt && displayLevel)
        levelTxt->text = LevelLabel(displayLevel());
    // The lambda uses this, so it runs as this component's routine and is dropped with it.
    Extensions::Wait(this, 1, [this] {
        if (blockingImg)
            blockingImg->SetActive(false);
    });
}

std::string HomeCanvas::LevelLabel(int displayLevel) {
    // The sign is kept out of the padding: 7 gives "Level 07" and -3 gives "Level -03".
    const long magnitude = std::labs(static_cast<long>(displayLevel));
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return std::string("Level ") + (displayLevel < 0 ? "-" : "") + digits;
}
