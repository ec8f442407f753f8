#pragma once

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"

class HomeCanvas;
class PlayCanvas;
class SuccessCanvas;
class GameOverCanvas;
class PersistentCanvas;

// The screens of the game, as the scene wires them.
struct AllCanvases {
    engine::Ref<HomeCanvas> home;
    engine::Ref<PlayCanvas> playArea;
    engine::Ref<SuccessCanvas> success;
    engine::Ref<GameOverCanvas> gameOver;
    engine::Ref<PersistentCanvas> persistent;
    // The loading cover.
    engine::Ref<engine::GameObject> loading;
};
