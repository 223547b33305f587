#pragma once
// ListItemMatch: finds the items of a list as it was (the names it had, in order) in the list as
// it is now, so that an item recorded by its name and position is found again after the list
// changed around it. Items keep their order where they can: the most names that stay in the
// same order are paired first; between two such pairs, an item whose name is gone (or every item
// of whose name now is paired already: the file renamed one of several of a name) pairs in order
// with an item whose name is new (the item was renamed), counted from the pair behind them when
// they stand before the first pair (new items go in front of a list or at its end); an item
// still left pairs with the nearest item of its name (the item was moved). An item that pairs
// with nothing is gone.
//
// Items of one name are told apart by their values as read from the file (a digest each, see
// core/sequencepair.h), when the caller knows them: the ordered pairs are the most names and,
// among those, the most items whose values agree. An item that even its values do not tell
// apart from another of its name (another pairing would do as well) is found nowhere.
//
// An identity that the list before does not hold (no list before, or another name at that
// position) is searched in the list now by name alone: at its position, else at the nearest
// position with that name.

#include <cstdint>
#include <vector>

#include "sdk/wstr.h"

class ListItemMatch {
public:
    ListItemMatch(std::vector<WStr> before, std::vector<WStr> now);
    // With the items' values before and now (a vector may be empty: values unknown).
    ListItemMatch(std::vector<WStr> before, std::vector<WStr> now,
                  const std::vector<std::uint64_t>& beforeValues,
                  const std::vector<std::uint64_t>& nowValues);

    // The position now of the item that stood at index with name; -1 when it is gone.
    int Find(const WStr& name, int index) const;
    // The position now of the first item after index in the list before that is still there,
    // or -1 (the end): where an item that went before a vanished item goes.
    int FindNextAfter(int index) const;
    // Whether the list before holds that identity (it is then found by the pairing).
    bool Knows(const WStr& name, int index) const;
    // Whether the list before holds that identity and nothing told it apart from another item
    // of its name (Find answers -1).
    bool Alike(const WStr& name, int index) const;
    // Whether the list before holds that identity, the item shared its name with another item
    // there, and the list now holds it renamed: Find answers its place, but the user's changes
    // to it are given up (they were made on one of several items of a name the file no longer
    // gives it).
    bool RenamedAlike(const WStr& name, int index) const;

private:
    void Pair(const std::vector<std::uint64_t>& beforeValues,
              const std::vector<std::uint64_t>& nowValues);

    std::vector<WStr> before_;
    std::vector<WStr> now_;
    std::vector<int> paired_;        // per item before: its position now, or -1
    std::vector<bool> alike_;        // per item before: not told apart (with values only)
    std::vector<bool> renamedAlike_; // per item before: see RenamedAlike
};
