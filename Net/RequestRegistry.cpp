#include "Net/RequestRegistry.h"

#include <charconv>
#include <limits>
#include <utility>

#include "Net/Api/ApiCatalogue.h"
#include "Net/PayCenter/PayCenterCatalogue.h"

namespace {

// Reads into 64 bits first, so 2147483648 parses and is then refused by the range check. The end
// test refuses 12x.
bool IsInt32(const std::string& word) {
    long long value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end && value >= std::numeric_limits<int>::min() &&
           value <= std::numeric_limits<int>::max();
}

std::string Usage(const std::string& className, const std::string& kinds) {
    std::string usage = "expected 'send " + className;
    for (char k : kinds)
        usage += k == 'i' ? " INT" : " TEXT";
    return usage + "' (a text is one word, '-' for the empty text)";
}

}  // namespace

// Relies on the check in Start; a word that does not parse would read as 0.
int RequestRegistry::Args::Int(size_t i) const {
    int value = 0;
    std::from_chars(words[i].data(), words[i].data() + words[i].size(), value);
    return value;
}

std::string RequestRegistry::Args::Text(size_t i) const {
    return words[i] == "-" ? std::string() : words[i];
}

const RequestRegistry::Table& RequestRegistry::Entries() {
    static const Table table = [] {
        Table gathered;
        ApiCatalogue::AddRequests(gathered);
        PayCenterCatalogue::AddRequests(gathered);
        return gathered;
    }();
    return table;
}

void RequestRegistry::Add(Table& table, const std::string& className, std::string argKinds,
                          Starter start) {
    table[className] = {std::move(argKinds), std::move(start)};
}

bool RequestRegistry::Has(const std::string& className) {
    return Entries().contains(className);
}

std::string RequestRegistry::Start(const std::string& className,
                                   const std::vector<std::string>& args, const Emit& emit) {
    auto it = Entries().find(className);
    if (it == Entries().end())
        return "unknown request class '" + className + "'";
    const std::string& kinds = it->second.argKinds;
    if (args.size() != kinds.size())
        return Usage(className, kinds);
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == 'i' && !IsInt32(args[i]))
            return Usage(className, kinds);
    it->second.start(Args{args}, emit);
    return {};
}

std::vector<std::string> RequestRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : Entries())
        names.push_back(name);
    return names;
}
