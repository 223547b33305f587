// Finding the items of a list as last loaded in the list now where items share a name: their
// order and their values as last loaded tell them apart; where nothing does, the item is not
// paired for certain.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "types/OrderedItemMatch.h"

namespace {

// One item of a list: the name groups it, and the value can tell items of the same name apart.
struct Item {
    std::wstring name;
    int value;
};

// `paired[i]` is the index in `now` of the item `before[i]`, or -1 when it has none; `certain[i]`
// says whether that pairing, or that absence, is sure.
struct MatchCase {
    const char* what;
    std::vector<Item> before;
    std::vector<Item> now;
    std::vector<int> paired;
    std::vector<bool> certain;
};

// Only the names go to `MatchInOrder`; the values reach it only through the `agree` callback.
std::vector<WStr> Names(const std::vector<Item>& items) {
    std::vector<WStr> out;
    for (const Item& item : items)
        out.emplace_back(item.name.c_str());
    return out;
}

// Example, "one of a name deleted": A, X, X, B becomes A, X, B. Both X items carry value 1, so
// neither order nor value says which one went, and both X results are marked uncertain while A and
// B stay certain.
TEST(OrderedItemMatchTest, ItemsOfOneNameAreToldApartByOrderAndValues) {
    const MatchCase cases[] = {
        {"the same list", {{L"X", 1}, {L"X", 1}}, {{L"X", 1}, {L"X", 1}}, {0, 1}, {true, true}},
        {"an item in front",
         {{L"X", 1}, {L"X", 1}, {L"X", 1}},
         {{L"N", 0}, {L"X", 1}, {L"X", 1}, {L"X", 1}},
         {1, 2, 3},
         {true, true, true}},
        {"an item of the name in front, told by values",
         {{L"X", 2}, {L"X", 3}},
         {{L"X", 9}, {L"X", 2}, {L"X", 3}},
         {1, 2},
         {true, true}},
        {"the first of a name deleted, told by values",
         {{L"X", 1}, {L"X", 2}, {L"X", 3}},
         {{L"X", 2}, {L"X", 3}},
         {-1, 0, 1},
         {true, true, true}},
        {"one of a name deleted, nothing tells which",
         {{L"A", 0}, {L"X", 1}, {L"X", 1}, {L"B", 0}},
         {{L"A", 0}, {L"X", 1}, {L"B", 0}},
         {0, 1, -1, 2},
         {true, false, false, true}},
        {"the other names keep their place",
         {{L"X", 1}, {L"A", 0}, {L"X", 1}},
         {{L"A", 0}, {L"X", 1}},
         {-1, 0, 1},
         {true, true, true}},
        {"an item gone", {{L"A", 0}, {L"B", 0}}, {{L"A", 0}}, {0, -1}, {true, true}},
        {"an empty list now", {{L"X", 1}}, {}, {-1}, {true}},
    };
    for (const MatchCase& c : cases) {
        // Compares the value of `before[i]` with that of `now[j]`. This is the only way the
        // matcher can tell items of one name apart beyond their order.
        const auto agree = [&c](int i, int j) {
            return c.before[static_cast<std::size_t>(i)].value ==
                   c.now[static_cast<std::size_t>(j)].value;
        };
        const OrderedItemMatch match = MatchInOrder(Names(c.before), Names(c.now), agree);
        EXPECT_EQ(match.paired, c.paired) << c.what;
        EXPECT_EQ(match.certain, c.certain) << c.what;
    }
}

} // namespace
