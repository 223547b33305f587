// Finding the items of a list as it was in the list as it is now: by name and order, renamed
// and moved items too, items of one name told apart by their order or by their values, a
// vanished item gone; and identities the list before does not know searched by name.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "types/ListItemMatch.h"

namespace {

std::vector<WStr> Names(const std::vector<std::wstring>& names) {
    std::vector<WStr> out;
    for (const std::wstring& n : names)
        out.emplace_back(n.c_str());
    return out;
}

struct MatchCase {
    const char* what;
    std::vector<std::wstring> before;
    std::vector<std::wstring> now;
    std::vector<int> found; // per item before: its position now
};

TEST(ListItemMatchTest, EveryItemBeforeIsFoundWhereItIsNow) {
    const MatchCase cases[] = {
        {"the same list", {L"A", L"B", L"C"}, {L"A", L"B", L"C"}, {0, 1, 2}},
        {"an item in front", {L"A", L"B", L"C"}, {L"Z", L"A", L"B", L"C"}, {1, 2, 3}},
        {"an item gone", {L"A", L"B", L"C"}, {L"A", L"C"}, {0, -1, 1}},
        {"an item renamed", {L"A", L"B", L"C", L"D"}, {L"A", L"B", L"Q", L"D"}, {0, 1, 2, 3}},
        {"an item renamed and one in front",
         {L"A", L"B", L"C"},
         {L"Z", L"A", L"Bee", L"C"},
         {1, 2, 3}},
        {"the first items renamed and one in front",
         {L"A", L"B", L"C"},
         {L"Z", L"Ay", L"Bee", L"C"},
         {1, 2, 3}},
        {"the first item renamed and two in front",
         {L"A", L"B", L"C"},
         {L"Y", L"Z", L"Ay", L"B", L"C"},
         {2, 3, 4}},
        {"the last items renamed and one appended",
         {L"A", L"B", L"C"},
         {L"A", L"Bee", L"Cee", L"Z"},
         {0, 1, 2}},
        {"renamed between two kept items", {L"A", L"B", L"C"}, {L"A", L"Bee", L"C"}, {0, 1, 2}},
        {"every item renamed and one appended", {L"A", L"B"}, {L"Ay", L"Bee", L"Z"}, {0, 1}},
        {"gone, with a new one elsewhere", {L"A", L"B", L"C"}, {L"A", L"C", L"N"}, {0, -1, 1}},
        {"an item moved", {L"A", L"B", L"C", L"D"}, {L"A", L"C", L"B", L"D"}, {0, 2, 1, 3}},
        {"items of one name in their order",
         {L"P", L"P", L"P"},
         {L"Z", L"P", L"P", L"P"},
         {1, 2, 3}},
        {"one of two of a name gone", {L"P", L"Q", L"P"}, {L"P", L"P"}, {0, -1, 1}},
        {"an empty list now", {L"A"}, {}, {-1}},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ListItemMatch match(Names(c.before), Names(c.now));
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            const WStr name(c.before[i].c_str());
            EXPECT_TRUE(match.Knows(name, static_cast<int>(i)));
            EXPECT_EQ(match.Find(name, static_cast<int>(i)), c.found[i]) << i;
        }
    }
}

struct ValuesCase {
    const char* what;
    std::vector<std::uint64_t> before;
    std::vector<std::uint64_t> now;
    std::vector<int> found;
};

// Every item is named "P"; the values are digests as the file last gave them (0: unknown).
TEST(ListItemMatchTest, ItemsOfOneNameAreToldApartByTheirValues) {
    const ValuesCase cases[] = {
        {"one in front", {1, 2, 3, 4}, {9, 1, 2, 3, 4}, {1, 2, 3, 4}},
        {"the first gone", {1, 2, 3, 4}, {2, 3, 4}, {-1, 0, 1, 2}},
        {"two gone", {1, 2, 3, 4}, {1, 4}, {0, -1, -1, 1}},
        {"values the file changed: in order", {1, 2}, {7, 8}, {0, 1}},
        {"values the file changed and one more: not told apart", {1, 2}, {7, 8, 9}, {-1, -1}},
        {"one more like them: not told apart", {5, 5}, {5, 5, 5}, {-1, -1}},
        {"two told apart among alike ones", {5, 6, 5}, {5, 5, 6, 5}, {-1, 2, 3}},
        {"values unknown before: in order", {}, {9, 1, 2}, {0, 1}},
        {"values unknown now: in order", {1, 2}, {}, {0, 1}},
    };
    for (const ValuesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t n = c.before.empty() ? c.found.size() : c.before.size();
        const std::size_t m = c.now.empty() ? 3 : c.now.size();
        const ListItemMatch match(Names(std::vector<std::wstring>(n, L"P")),
                                  Names(std::vector<std::wstring>(m, L"P")), c.before, c.now);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(match.Find(WStr(L"P"), static_cast<int>(i)), c.found[i]) << i;
            EXPECT_EQ(match.Alike(WStr(L"P"), static_cast<int>(i)), c.found[i] < 0 && m >= n) << i;
        }
    }
    // The file renamed one of several items of a name: the others pair by their values, the
    // renamed one by its place among them.
    const ListItemMatch renamed(Names({L"P", L"P", L"P"}), Names({L"P", L"Q", L"P"}), {1, 2, 3},
                                {1, 2, 3});
    EXPECT_EQ(renamed.Find(WStr(L"P"), 0), 0);
    EXPECT_EQ(renamed.Find(WStr(L"P"), 1), 1);
    EXPECT_EQ(renamed.Find(WStr(L"P"), 2), 2);
    // Its changes are given up; the others keep theirs.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(renamed.RenamedAlike(WStr(L"P"), i), i == 1) << i;
    // An item of a name of its own that the file renamed is no such item.
    const ListItemMatch unique(Names({L"P", L"R", L"P"}), Names({L"P", L"Q", L"P"}), {1, 2, 3},
                               {1, 2, 3});
    EXPECT_EQ(unique.Find(WStr(L"R"), 1), 1);
    EXPECT_FALSE(unique.RenamedAlike(WStr(L"R"), 1));
    const ListItemMatch renamedFirst(Names({L"P", L"P"}), Names({L"Z", L"Q", L"P"}), {1, 2},
                                     {9, 1, 2});
    EXPECT_EQ(renamedFirst.Find(WStr(L"P"), 0), 1) << "the item in front stays new";
    EXPECT_EQ(renamedFirst.Find(WStr(L"P"), 1), 2);
    // A pair of names outweighs any number of agreeing values.
    const ListItemMatch names(Names({L"P", L"Q", L"R"}), Names({L"Q", L"R", L"P"}), {1, 2, 3},
                              {1, 2, 3});
    EXPECT_EQ(names.Find(WStr(L"Q"), 1), 0);
    EXPECT_EQ(names.Find(WStr(L"R"), 2), 1);
}

// Items of one name whose values the file kept, while it took others of the name out and put
// new ones in: each is found by its values, wherever the new ones stand, and one taken out is
// gone (surely: no new item takes its place).
TEST(ListItemMatchTest, ItemsOfOneNameKeepTheirValuesThroughNewOnes) {
    const ValuesCase cases[] = {
        {"the last gone, two in front", {1, 2, 3, 4}, {8, 9, 1, 2, 3}, {2, 3, 4, -1}},
        {"the last gone, one in front", {1, 2, 3}, {9, 1, 2}, {1, 2, -1}},
        {"the first gone, one appended", {1, 2, 3}, {2, 3, 9}, {-1, 0, 1}},
        {"one between with new values: the file changed them", {1, 2, 3}, {1, 9, 3}, {0, 1, 2}},
    };
    for (const ValuesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ListItemMatch match(Names(std::vector<std::wstring>(c.before.size(), L"P")),
                                  Names(std::vector<std::wstring>(c.now.size(), L"P")), c.before,
                                  c.now);
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            EXPECT_EQ(match.Find(WStr(L"P"), static_cast<int>(i)), c.found[i]) << i;
            EXPECT_FALSE(match.Alike(WStr(L"P"), static_cast<int>(i))) << i;
        }
    }
}

TEST(ListItemMatchTest, AnIdentityTheListBeforeDoesNotHoldIsSearchedByName) {
    const ListItemMatch unknown({}, Names({L"Z", L"A", L"B", L"A"}));
    EXPECT_FALSE(unknown.Knows(WStr(L"A"), 0));
    EXPECT_EQ(unknown.Find(WStr(L"A"), 1), 1) << "at its position";
    EXPECT_EQ(unknown.Find(WStr(L"B"), 0), 2) << "else the nearest of its name";
    EXPECT_EQ(unknown.Find(WStr(L"A"), 2), 1) << "the lower of two as near";
    EXPECT_EQ(unknown.Find(WStr(L"Q"), 0), -1);
    // Positions of any size, as a damaged shot may hold them.
    EXPECT_EQ(unknown.Find(WStr(L"A"), INT_MIN), 1);
    EXPECT_EQ(unknown.Find(WStr(L"A"), INT_MAX), 3);
    const ListItemMatch known(Names({L"A", L"B"}), Names({L"B", L"A"}));
    EXPECT_EQ(known.Find(WStr(L"B"), 0), 0) << "another name at that position: by name";
}

TEST(ListItemMatchTest, TheNextItemStillThereFollowsAVanishedOne) {
    const ListItemMatch match(Names({L"A", L"B", L"C", L"D"}), Names({L"A", L"D"}));
    EXPECT_EQ(match.FindNextAfter(1), 1);
    EXPECT_EQ(match.FindNextAfter(3), -1) << "none: the end";
    EXPECT_EQ(match.FindNextAfter(-5), 0);
    EXPECT_EQ(match.FindNextAfter(INT_MAX), -1);
}

} // namespace
