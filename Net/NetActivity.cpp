#include "Net/NetActivity.h"

#include <algorithm>
#include <utility>

NetActivity::Token NetActivity::Add(std::string name, Probe busy) {
    const Token token = next_++;
    entries_.push_back({token, std::move(name), std::move(busy)});
    return token;
}

void NetActivity::Remove(Token token) {
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

bool NetActivity::Busy() const {
    return !BusyNames().empty();
}

std::vector<std::string> NetActivity::BusyNames() const {
    std::vector<std::string> names;
    for (const Entry& e : entries_)
        if (e.busy && e.busy())
            names.push_back(e.name);
    return names;
}
