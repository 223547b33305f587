#pragma once
// MatchInOrder: finds the items of a list as last loaded in the list as it is now, where items
// may share a name. The pairing keeps the most pairs of equal names in their order; among those,
// the most pairs whose values as last loaded agree with the item's now; among pairings still
// equal, the earlier item before pairs with the earlier item now. An item is paired for certain
// when every pairing as good as this one pairs it the same way (with the same item now, or with
// none); otherwise nothing tells it apart from an item of its name, and a change made to it has
// no item it surely belongs to. The pairing is PairNamesInOrder's (core/sequencepair.h) with
// every best pairing alike for certain, and lists past a size pair nothing.

#include <functional>
#include <vector>

#include "sdk/wstr.h"

struct OrderedItemMatch {
    std::vector<int> paired;   // per item before: its position now, or -1
    std::vector<bool> certain; // per item before: no pairing as good pairs it otherwise
};

// agree(i, j): whether the values of item i before agree with those of item j now (asked only
// for items of one name).
OrderedItemMatch MatchInOrder(const std::vector<WStr>& before, const std::vector<WStr>& now,
                              const std::function<bool(int, int)>& agree);
