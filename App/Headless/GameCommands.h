#pragma once

#include <nlohmann/json.hpp>

class ScriptRunner;

// The game's own script commands: taps on stacks, presses of the board buttons and the dump of
// the game's state.
void AddGameCommands(ScriptRunner& runner);

// The state of the game as one JSON object (what `dump` prints).
nlohmann::ordered_json GameDump();
