#include "value_changes.h"

#include <map>
#include <set>

namespace hostdiff {

std::vector<AttributeChange> ValueChanges(const NamedValues& before, const NamedValues& after, RefusedRead refused) {
    std::map<std::string, const Value*> afterByName;
    for (const auto& [name, value] : after) afterByName.emplace(name, &value);
    std::set<std::string> named;
    std::vector<AttributeChange> changes;
    const auto compare = [&](const std::string& name, const Value& from, const Value& to) {
        if (from == to) return;
        changes.push_back({name, from, to, refused(from), refused(to)});
    };
    for (const auto& [name, value] : before) {
        named.insert(name);
        const auto found = afterByName.find(name);
        compare(name, value, found == afterByName.end() ? Value{} : *found->second);
    }
    for (const auto& [name, value] : after)
        if (!named.contains(name)) compare(name, Value{}, value);
    return changes;
}

Pairing PairByKey(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::map<std::string, std::vector<std::size_t>> waiting;  // unpaired indexes of `after`, last first
    for (std::size_t j = after.size(); j-- > 0;) waiting[after[j]].push_back(j);
    Pairing pairing{std::vector<std::optional<std::size_t>>(before.size()), std::vector<bool>(after.size(), false)};
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto found = waiting.find(before[i]);
        if (found == waiting.end() || found->second.empty()) continue;
        const std::size_t j = found->second.back();
        found->second.pop_back();
        pairing.ofBefore[i] = j;
        pairing.afterPaired[j] = true;
    }
    return pairing;
}

std::vector<std::size_t> PairRemaining(Pairing& pairing, const std::function<bool(std::size_t, std::size_t)>& alike) {
    std::vector<std::size_t> paired;
    for (std::size_t i = 0; i < pairing.ofBefore.size(); ++i) {
        if (pairing.ofBefore[i]) continue;
        for (std::size_t j = 0; j < pairing.afterPaired.size(); ++j) {
            if (pairing.afterPaired[j] || !alike(i, j)) continue;
            pairing.ofBefore[i] = j;
            pairing.afterPaired[j] = true;
            paired.push_back(i);
            break;
        }
    }
    return paired;
}

}  // namespace hostdiff
