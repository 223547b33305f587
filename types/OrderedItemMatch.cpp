#include "types/OrderedItemMatch.h"

#include <cstddef>

#include "core/sequencepair.h"

namespace {

// Lists longer than this (in pairs of positions) pair nothing for certain: the tables would grow
// too large.
constexpr std::size_t kMaxCells = std::size_t{1} << 20;

} // namespace

OrderedItemMatch MatchInOrder(const std::vector<WStr>& before, const std::vector<WStr>& now,
                              const std::function<bool(int, int)>& agree) {
    PairingRules rules;
    rules.passOverNowOnTie = true;
    rules.everyBestAlike = true;
    rules.maxCells = kMaxCells;
    OrderedItemMatch match;
    match.paired = PairNamesInOrder(before, now, agree, rules, &match.certain);
    return match;
}
