#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Engine/Core/Camera.h"
#include "Engine/Core/Engine.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Screenshot.h"
#include "Engine/UI/Canvas.h"
#include "Support/UiCanvas.h"

namespace engine::testing_support {

using Pixel = Picture::Pixel;

inline Pixel ToPixel(Color c) {
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround(v * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b), 255};
}

// Blending and rounding move channels by a few steps; alpha is not compared since pictures are
// always opaque.
inline bool Near(Pixel a, Pixel b, int tolerance = 4) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Where the game puts its camera (above and behind the board, looking down 45 degrees), so the
// pictures match what a player would see.
inline Camera* AddGameCamera(Engine& engine) {
    auto* eye = engine.CreateObject("Camera");
    eye->transform().SetPosition({0, 9, -9});
    eye->transform().SetEulerAngles({45, 0, 0});
    return eye->AddComponent<Camera>();
}

// One coin lying at the origin, big enough to fill a known part of the picture.
inline MeshRenderer* AddCoinDisc(Engine& engine) {
    auto* coin = engine.CreateObject("Coin");
    coin->transform().SetLocalScale({2, 0.1f, 2});
    auto* mesh = coin->AddComponent<MeshRenderer>();
    mesh->shape = MeshShape::Disc;
    mesh->material.color = {0.9f, 0.7f, 0.2f, 1};
    return mesh;
}

// A failed render is reported here, and the empty picture lets the test's own checks fail
// instead of crashing.
inline Picture RenderOrEmpty(Engine& engine) {
    auto picture = RenderToPicture(engine);
    EXPECT_TRUE(picture.has_value());
    return picture ? *picture : Picture{};
}

}  // namespace engine::testing_support
