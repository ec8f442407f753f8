/*
 * Keeps one process-wide list of named probes and asks them on demand, so no busy state is stored
 * here. An entry stays listed until Remove gets the token that Add returned.
 */
#include "Net/NetActivity.h"

#include <algorithm>
#include <utility>

std::vector<NetActivity::Entry>& NetActivity::Entries() {
    // Built on first use, so registration does not depend on static initialisation order.
    static std::vector<Entry> entries;
    return entries;
}

NetActivity::Token NetActivity::Add(std::string name, Probe busy) {
    const Token token = next_++;
    Entries().push_back({token, std::move(name), std::move(busy)});
    return token;
}

void NetActivity::Remove(Token token) {
    auto& entries = Entries();
    std::erase_if(entries, [token](const Entry& e) { return e.token == token; });
}

bool NetActivity::Busy() {
    return !BusyNames().empty();
}

std::vector<std::string> NetActivity::BusyNames() {
    std::vector<std::string> names;
    for (const Entry& e : Entries())
        if (e.busy && e.busy())
            names.push_back(e.name);
    return names;
}
