#pragma once

#include <string>

#include <nlohmann/json.hpp>

class ScriptRunner;

// The shop's script commands: presses of the shop, the deposit panel and the card form, typing
// into and erasing from the card's fields as the keyboard does, and the shop's part of `dump`.
void AddShopCommands(ScriptRunner& runner);

// The card number as a dump shows it: every digit but the last four is "*", spaces and length
// kept. The CVC shows none of its digits.
std::string MaskCardNumber(const std::string& text);
std::string MaskCvc(const std::string& text);
