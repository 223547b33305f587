#pragma once
// Pairing two sequences of named items in order: a list or stack as it was against the same
// list as it is now. Items of one name (default names are common) are told apart by their
// values: a digest of what the item held when it was read, so that an item that kept its values
// pairs with itself rather than with a neighbour of its name.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "sdk/wstr.h"

struct SequenceItem {
    WStr name;
    // A digest of the item's values (MixValues); 0 when unknown, which agrees with nothing.
    std::uint64_t values = 0;
};

// How PairNamesInOrder breaks ties and which answers it calls sure. The two rules serve callers
// that treat an unsure item differently, so each keeps the one it was built on.
struct PairingRules {
    // Where two ways of passing over an item keep the best, the walk passes over the item now
    // (true: the item before keeps its chance of an earlier partner) or the item before (false).
    bool passOverNowOnTie = false;
    // Sure only when every best pairing answers alike (true). Otherwise (false) an item whose
    // answer only another best pairing changes stays sure unless another item of its name could
    // take its partner: an item left without a partner is found by its name later.
    bool everyBestAlike = false;
    // Lists of more pairs of positions than this pair nothing and nothing is sure (0: no cap).
    std::size_t maxCells = 0;
    // A pair whose values agree outweighs every pair of names whose values do not (true), for
    // values that tell an item apart on their own; else (false) the values only choose among
    // the pairings with the most pairs of names.
    bool valuesFirst = false;
    // With valuesFirst: a pair of a name that each side holds once outweighs every pair of names
    // held more than once whose values do not agree, for such a name tells the item apart on its
    // own while a guess among items of one name does not.
    bool onlyNamesNext = false;
};

// Per item of before: the position in now of the item it pairs with, or -1. The pairs are the
// most pairs of equal names that keep their order; among those, the most whose values agree
// too (agree(i, j), asked only for items of one name); among equal choices an earlier item of
// before pairs with an earlier item of now. With sure, per item of before: whether its answer is
// the only one such a pairing gives it (false: nothing told it apart from another item of its
// name), as rules say.
std::vector<int> PairNamesInOrder(const std::vector<WStr>& before, const std::vector<WStr>& now,
                                  const std::function<bool(int, int)>& agree,
                                  const PairingRules& rules, std::vector<bool>* sure = nullptr);

// PairNamesInOrder with values agreeing when their digests are equal and known, values first:
// a digest of all of an item's values tells it apart, so that items of one name the file put in
// or took out around the others do not take their places; then names held once on each side,
// so that an item of a shared name the file took out does not pair with a new one of its name
// at the cost of an item its name alone tells apart.
std::vector<int> PairInOrder(const std::vector<SequenceItem>& before,
                             const std::vector<SequenceItem>& now,
                             std::vector<bool>* sure = nullptr);

// Items the file renamed, after an ordered pairing (paired: per item of before, its position now
// or -1). Between two ordered pairs, an item of before left without a partner whose name no item
// now left free holds pairs in order with an item now whose name before does not hold. Before
// the first pair they pair from the last one back, so that the items new in front are the first
// ones (new items go in front of a list or at its end); elsewhere from the first one on.
void PairRenamed(const std::vector<WStr>& before, const std::vector<WStr>& now,
                 std::vector<int>& paired);

// The digest digest with value mixed in; never 0.
std::uint64_t MixValues(std::uint64_t digest, std::uint64_t value);
// A float's bits for a digest, with -0 as 0.
std::uint64_t FloatBits(float value);
