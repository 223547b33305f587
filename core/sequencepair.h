#pragma once
// Pairing two sequences of named items in order: a list or stack as it was against the same
// list as it is now. Items of one name (default names are common) are told apart by their
// values: a digest of what the item held when it was read, so that an item that kept its values
// pairs with itself rather than with a neighbour of its name.

#include <cstdint>
#include <vector>

#include "sdk/wstr.h"

struct SequenceItem {
    WStr name;
    // A digest of the item's values (MixValues); 0 when unknown, which agrees with nothing.
    std::uint64_t values = 0;
};

// Per item of before: the position in now of the item it pairs with, or -1. The pairs are the
// most pairs of equal names that keep their order; among those, the most whose values agree
// too; among equal choices an earlier item of before pairs with an earlier item of now. With
// sure, per item of before: whether its answer is the only one such a pairing gives it (false:
// nothing told it apart from another item of its name).
std::vector<int> PairInOrder(const std::vector<SequenceItem>& before,
                             const std::vector<SequenceItem>& now,
                             std::vector<bool>* sure = nullptr);

// The digest digest with value mixed in; never 0.
std::uint64_t MixValues(std::uint64_t digest, std::uint64_t value);
// A float's bits for a digest, with -0 as 0.
std::uint64_t FloatBits(float value);
