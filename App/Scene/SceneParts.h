#pragma once

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

// The scene as the engine's editor would lay it out, built in parts. Each part creates its
// objects, templates and values; the parts run in this order and may look up what the earlier
// ones made by path.
namespace scene {

// Camera and light.
void BuildStage(engine::Engine& engine);
// The twelve stacks, the coin templates, the board controller and its effects.
void BuildBoard(engine::Engine& engine);
// Canvases, screens, counter, board buttons, goals, the level objects.
void BuildScreens(engine::Engine& engine);
// Sound, vibration, tutorial, ads, settings screen, deployment settings and utilities.
void BuildShell(engine::Engine& engine);
// The waiting overlay the network requests show while they are in flight.
void BuildWaitting(engine::Engine& engine);

// The payment panels: the deposit panel and the card form.
void BuildDeposit(engine::Engine& engine);
// The checkout page over the payment panels, under the deposit canvas given.
void BuildWebCheckout(engine::Engine& engine, engine::GameObject* canvas);

// Every stack of the board shows what it stored (the restore waits a moment at a start), or
// there is no board: until then a picture would show an empty board with every tray open.
bool BoardLaid(engine::Engine& engine);

// The whole scene: the parts above in order.
void BuildGameScene(engine::Engine& engine);

}  // namespace scene
