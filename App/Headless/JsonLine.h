#pragma once

#include <nlohmann/json.hpp>
#include <string>

// One JSON value on one line, written the way people write it by hand: a space after every
// colon and comma ({"Coins": 170, "Stack0Coin0": "Coin3"}).
std::string JsonLine(const nlohmann::ordered_json& value);
