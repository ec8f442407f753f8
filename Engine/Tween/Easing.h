#pragma once

#include "Engine/Tween/Tween.h"

namespace engine::Easing {

// Maps linear progress (0..1) to eased progress. Exactly 0 and 1 map to exactly 0 and 1, so a
// tween can write its end values untouched by rounding; in between, Back and Elastic overshoot.
float Evaluate(Ease ease, float t);

}  // namespace engine::Easing
