#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The board of a game dump (see GameDump) as lines of text a person can read in a terminal:
// the balance, the level and its goals, the stacks as columns of coin numbers (bottom up) with
// their state, and the board buttons.
std::string BoardPicture(const nlohmann::ordered_json& dump);
