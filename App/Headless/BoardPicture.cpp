/*
 * Renders a JSON game dump as plain text. BoardPicture writes the header line, then lets
 * WriteStacks draw the stacks, and adds the button and tutorial lines only when there is something
 * to show. Most fields are read with a fallback, so a sparse dump still gives a picture. The stack
 * rows line up because every cell passes through Column, which fixes its width.
 */
#include "App/Headless/BoardPicture.h"

#include <algorithm>
#include <sstream>

namespace {

using nlohmann::ordered_json;

constexpr int kColumnWidth = 6;
constexpr size_t kStackHeight = 10;

// "Coin12" becomes "12"; a name without the prefix is shown whole.
std::string Number(const std::string& coinName) {
    return coinName.starts_with("Coin") ? coinName.substr(4) : coinName;
}

// Right-aligns the text in six characters after cutting it to five, so neighbouring cells keep at
// least one space between them: "12" gets four spaces in front, and "locked" becomes " locke".
std::string Column(const std::string& text) {
    std::string cell = text.substr(0, kColumnWidth - 1);
    return std::string(kColumnWidth - cell.size(), ' ') + cell;
}

std::string Trimmed(std::string line) {
    while (line.ends_with(' '))
        line.pop_back();
    return line;
}

std::string StateLabel(const ordered_json& stack) {
    const std::string status = stack.value("status", "?");
    if (status == "ReadyToOpen")
        return "buy";
    if (status == "Merge")
        return "MERGE";
    if (status == "Ads")
        return "ad";
    std::string label = status;
    // The character goes through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(label.begin(), label.end(), label.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return label;
}

std::string GoalsLine(const ordered_json& dump) {
    std::string line = "goals:";
    for (const auto& goal : dump.value("goals", ordered_json::array()))
        line += std::string(goal.value("done", false) ? " [x] " : " [ ] ") +
                Number(goal.value("coin", "?"));
    return line;
}

// The dump must contain "buttons", which BoardPicture checks first: indexing a const object with a
// missing key is undefined. A hidden button gives no text, and a shown but disabled one gives "
// [MERGE (off)]".
std::string ButtonLine(const ordered_json& dump, const char* name, const std::string& caption) {
    const ordered_json button = dump["buttons"].value(name, ordered_json::object());
    if (!button.value("shown", false))
        return "";
    return "  [" + caption + (button.value("interactable", false) ? "]" : " (off)]");
}

void WriteStacks(std::ostringstream& out, const ordered_json& stacks) {
    // Text is written from the top down while coins are stored from the bottom up, so row runs
    // from 9 to 0. Testing before the decrement keeps the unsigned counter from wrapping inside
    // the body. Each stack must have a "coins" entry.
    for (size_t row = kStackHeight; row-- > 0;) {
        std::string line = "  ";
        for (const auto& stack : stacks) {
            const auto& coins = stack["coins"];
            line += Column(row < coins.size() ? Number(coins[row].get<std::string>()) : "");
        }
        // Rows above the tallest stack are blank and skipped: stacks of 3 and 1 coins take three
        // lines.
        if (line.find_first_not_of(' ') != std::string::npos)
            out << Trimmed(line) << '\n';
    }
    std::string base = "  ", index = "  ", state = "  ", price = "  ";
    for (size_t i = 0; i < stacks.size(); ++i) {
        base += " -----";
        index += Column("#" + std::to_string(i));
        state += Column(StateLabel(stacks[i]));
        // Only a stack that can be bought shows its price; the others get a blank cell to keep the
        // columns aligned, and with none for sale the whole line is dropped.
        const bool forSale = stacks[i].value("status", "") == "ReadyToOpen";
        price += Column(forSale ? std::to_string(stacks[i].value("price", 0)) : "");
    }
    out << base << '\n' << index << '\n' << state << '\n';
    if (price.find_first_not_of(' ') != std::string::npos)
        out << Trimmed(price) << '\n';
}

}  // namespace

std::string BoardPicture(const ordered_json& dump) {
    std::ostringstream out;
    out << "  coins " << dump.value("coins", 0) << "   level " << dump.value("level", 0) << "   "
        << GoalsLine(dump) << '\n';
    const ordered_json stacks = dump.value("stacks", ordered_json::array());
    if (!stacks.empty())
        WriteStacks(out, stacks);
    std::string buttons;
    if (dump.contains("buttons")) {
        buttons += ButtonLine(dump, "deal", "DEAL " + dump.value("dealLabel", std::string()));
        buttons += ButtonLine(dump, "merge", "MERGE");
        buttons += ButtonLine(dump, "shuffle", "SHUFFLE");
    }
    if (!buttons.empty())
        out << "  buttons:" << buttons << '\n';
    const ordered_json tutorial = dump.value("tutorial", ordered_json::object());
    if (tutorial.value("panel", false))
        out << "  tutorial says: " << tutorial.value("text", std::string()) << '\n';
    return out.str();
}
