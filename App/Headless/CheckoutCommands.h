#pragma once

#include <nlohmann/json.hpp>

class ScriptRunner;

// Script commands on the checkout page: its close and the developer commit.
void AddCheckoutCommands(ScriptRunner& runner);

// The checkout's state for the dump: shown, address, confirmation state, the desktop panel.
nlohmann::ordered_json CheckoutDump();
