// Tab: growth, insertion and removal, and the range check of every build.

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "sdk/tab.h"

namespace {

Tab<int> Of(std::initializer_list<int> values) {
    Tab<int> t;
    for (int v : values)
        t.Append(1, &v);
    return t;
}

std::vector<int> Items(const Tab<int>& t) {
    std::vector<int> out;
    for (int i = 0; i < t.Count(); ++i)
        out.push_back(t[i]);
    return out;
}

TEST(TabTest, AppendInsertDeleteAndCount) {
    Tab<int> t = Of({1, 2, 3});
    int more[] = {8, 9};
    EXPECT_EQ(t.Append(2, more, 10), 3);
    EXPECT_EQ(t.Insert(1, 2, more), 1);
    EXPECT_EQ(Items(t), (std::vector<int>{1, 8, 9, 2, 3, 8, 9}));
    EXPECT_EQ(t.Delete(2, 3), 4);
    EXPECT_EQ(Items(t), (std::vector<int>{1, 8, 8, 9}));
    EXPECT_EQ(t.Delete(3, 100), 3); // clipped to the end
    t.SetCount(5);
    EXPECT_EQ(t.Count(), 5);
    t[4] = 7;
    EXPECT_EQ(*t.Addr(4), 7);
    t.ZeroCount();
    EXPECT_EQ(t.Count(), 0);
    Tab<int> copy = Of({4, 5});
    Tab<int> assigned;
    assigned = copy;
    copy[0] = 0;
    EXPECT_EQ(Items(assigned), (std::vector<int>{4, 5}));
}

TEST(TabTest, GrowingSetCountLeavesNewEntriesUnsetAndKeepsTheOthers) {
    Tab<INode*> refs;
    auto* kept = reinterpret_cast<INode*>(0x40);
    refs.Append(1, &kept);
    refs.SetCount(3);
    EXPECT_EQ(refs[0], kept);
    EXPECT_NE(refs[1], nullptr) << "callers must set new entries themselves";
    EXPECT_NE(refs[2], nullptr);
    refs.SetCount(1);
    refs.SetCount(2);
    EXPECT_EQ(refs[0], kept);
    EXPECT_NE(refs[1], nullptr) << "no zeros left over from the first growth either";
    Tab<int> ints;
    ints.SetCount(2);
    EXPECT_NE(ints[0], 0);
}

TEST(TabTest, RangeErrorsThrowTheHostException) {
    struct Case {
        const char* name;
        std::function<void(Tab<int>&)> access;
    };
    const std::vector<Case> cases = {
        {"index -1", [](Tab<int>& t) { (void)t[-1]; }},
        {"index Count", [](Tab<int>& t) { (void)t[3]; }},
        {"far index", [](Tab<int>& t) { (void)t[1000]; }},
        {"const index", [](Tab<int>& t) { (void)static_cast<const Tab<int>&>(t)[3]; }},
        {"Addr past end", [](Tab<int>& t) { (void)t.Addr(4); }},
        {"Insert past end", [](Tab<int>& t) { t.Insert(4, 1, nullptr); }},
        {"Delete from -1", [](Tab<int>& t) { t.Delete(-1, 1); }},
    };
    for (const auto& k : cases) {
        Tab<int> t = Of({1, 2, 3});
        EXPECT_THROW(k.access(t), host::OutOfRangeException) << k.name;
        EXPECT_EQ(Items(t), (std::vector<int>{1, 2, 3})) << k.name;
    }
    // Its own type: code that catches the host's exception type does not catch it.
    static_assert(!std::is_base_of_v<MAXException, host::OutOfRangeException>);
    static_assert(std::is_base_of_v<std::exception, host::OutOfRangeException>);
    try {
        Tab<int> empty;
        (void)empty[0];
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "Argument index out of bounds, passed into a MaxSDK::Array::operator[]");
    }
}

TEST(TabTest, NodeTabAppendsEachNodeOnce) {
    INodeTab nodes;
    auto* a = reinterpret_cast<INode*>(0x10);
    auto* b = reinterpret_cast<INode*>(0x20);
    EXPECT_EQ(nodes.AppendNode(a), 0);
    EXPECT_EQ(nodes.AppendNode(b), 1);
    EXPECT_EQ(nodes.AppendNode(a), 0);
    EXPECT_EQ(nodes.Count(), 2);
}

} // namespace
