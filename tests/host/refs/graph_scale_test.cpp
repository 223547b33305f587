// The reference graph and the animatable registry at the sizes of a large scene: a maker with
// many targets, a link through many indices, and many animatables made and freed in a scattered
// order keep the same answers as small ones (dependents, slots, order, liveness, the
// creation-order walk).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/refs/refitems.h"
#include "sdk/refslots.h"

using namespace reftest;

namespace {

// prefix followed by the number (built by appending: GCC 12 warns falsely on "literal" + string).
std::string Named(const char* prefix, int number) {
    std::string name(prefix);
    name += std::to_string(number);
    return name;
}

class GraphScaleTest : public ::testing::Test {
protected:
    Log log;
    Items items{&log};
};

// Collects the names of the live test items in creation order; on reaching atName, runs
// onReach once.
struct Walk : AnimEnum {
    std::vector<std::string> names;
    std::string atName;
    std::function<void()> onReach;
    int proc(Animatable* anim) override {
        auto* item = dynamic_cast<Item*>(anim);
        if (!item) return ANIM_ENUM_PROCEED;
        names.push_back(item->name);
        if (item->name == atName && onReach) std::exchange(onReach, nullptr)();
        return ANIM_ENUM_PROCEED;
    }
};

TEST_F(GraphScaleTest, AMakerWithManyTargetsFindsEachLinkAsAMakerWithFew) {
    constexpr int kTargets = 60;
    Item* maker = items.Make("maker", kTargets);
    std::vector<Item*> targets;
    for (int i = 0; i < kTargets; ++i) {
        targets.push_back(items.Make(Named("t", i)));
        maker->ReplaceReference(i, targets.back());
    }
    for (int i = 0; i < kTargets; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(targets[static_cast<std::size_t>(i)]->NumDependents(), 1);
        EXPECT_EQ(host::ReferenceSlotsOf(maker, targets[static_cast<std::size_t>(i)]),
                  (std::vector<int>{i}));
    }
    // Releasing most of them, from both ends and the middle, leaves the rest linked.
    for (int i = 0; i < kTargets; ++i)
        if (i % 3 != 1) maker->DeleteReference(i);
    for (int i = 0; i < kTargets; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.Destroyed(Named("t", i)), i % 3 != 1);
        if (i % 3 == 1) {
            EXPECT_EQ(host::ReferenceSlotsOf(maker, targets[static_cast<std::size_t>(i)]),
                      (std::vector<int>{i}));
        }
    }
    // Linked again after falling below the count it had.
    Item* again = items.Make("again");
    maker->ReplaceReference(0, again);
    maker->ReplaceReference(3, again);
    EXPECT_EQ(host::ReferenceSlotsOf(maker, again), (std::vector<int>{0, 3}));
    EXPECT_EQ(Names(DependentIterator(again)), (std::vector<std::string>{"maker"}));
}

TEST_F(GraphScaleTest, ALinkThroughManyIndicesReleasesThemInAnyOrder) {
    Item* t = items.Make("t");
    Item* m = items.Make("m", 10);
    for (int i : {7, 2, 9, 0, 5, 4, 8})
        m->ReplaceReference(i, t);
    EXPECT_EQ(host::ReferenceSlotsOf(m, t), (std::vector<int>{0, 2, 4, 5, 7, 8, 9}));
    EXPECT_EQ(t->NumDependents(), 1);
    for (int i : {2, 8, 0, 9}) {
        m->DeleteReference(i);
        EXPECT_EQ(t->NumDependents(), 1);
    }
    EXPECT_EQ(host::ReferenceSlotsOf(m, t), (std::vector<int>{4, 5, 7}));
    for (int i : {5, 7})
        m->DeleteReference(i);
    EXPECT_FALSE(log.Destroyed("t"));
    EXPECT_EQ(host::ReferenceSlotsOf(m, t), (std::vector<int>{4}));
    m->DeleteReference(4);
    EXPECT_TRUE(log.Destroyed("t"));
}

TEST_F(GraphScaleTest, ManyTargetsOfOneMakerKeepTheirDependentsOrder) {
    // Each target has several makers; the newest is first however many links the makers have.
    constexpr int kMakers = 20;
    Item* t = items.Make("t");
    std::vector<Item*> makers;
    for (int i = 0; i < kMakers; ++i) {
        makers.push_back(items.Make(Named("m", i), 30));
        for (int k = 1; k < 30; ++k)
            makers.back()->ReplaceReference(k, items.Make("x"));
        makers.back()->ReplaceReference(0, t);
    }
    std::vector<std::string> expected;
    for (int i = kMakers - 1; i >= 0; --i)
        expected.push_back(Named("m", i));
    EXPECT_EQ(Names(DependentIterator(t)), expected);
}

TEST_F(GraphScaleTest, AMakerWithManyLinksToTargetsWithManyDependentsKeepsEveryAnswer) {
    // Every target has more dependents than the maker has links, and the maker more links
    // than a short list: lookups from either side must agree.
    constexpr int kTargets = 80;
    constexpr int kOthers = 90;
    std::vector<Item*> targets;
    for (int i = 0; i < kTargets; ++i)
        targets.push_back(items.Make(Named("t", i)));
    std::vector<Item*> others;
    for (int k = 0; k < kOthers; ++k) {
        others.push_back(items.Make(Named("o", k), kTargets));
        for (int i = 0; i < kTargets; ++i)
            others.back()->ReplaceReference(i, targets[static_cast<std::size_t>(i)]);
    }
    // The maker links the targets in a scattered order, some through two indices.
    Item* maker = items.Make("maker", 2 * kTargets);
    std::vector<int> linkOrder;
    for (int step = 0; step < kTargets; ++step) {
        const int i = (step * 37) % kTargets;
        linkOrder.push_back(i);
        maker->ReplaceReference(i, targets[static_cast<std::size_t>(i)]);
        if (i % 4 == 0) maker->ReplaceReference(kTargets + i, targets[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < kTargets; ++i) {
        SCOPED_TRACE(i);
        Item* t = targets[static_cast<std::size_t>(i)];
        EXPECT_EQ(t->NumDependents(), kOthers + 1);
        EXPECT_EQ(Names(DependentIterator(t)).front(), "maker");
        EXPECT_EQ(host::ReferenceSlotsOf(maker, t),
                  i % 4 == 0 ? (std::vector<int>{i, kTargets + i}) : (std::vector<int>{i}));
        EXPECT_EQ(host::ReferenceSlotsOf(others[5], t), (std::vector<int>{i}));
    }
    // Releasing one of two indices keeps the link; releasing the last drops only that link.
    for (int i = 0; i < kTargets; i += 4)
        maker->DeleteReference(kTargets + i);
    for (int i = 1; i < kTargets; i += 2)
        maker->DeleteReference(i);
    for (int i = 0; i < kTargets; ++i) {
        SCOPED_TRACE(i);
        Item* t = targets[static_cast<std::size_t>(i)];
        const bool linked = i % 2 == 0;
        EXPECT_EQ(t->NumDependents(), kOthers + (linked ? 1 : 0));
        EXPECT_EQ(host::ReferenceSlotsOf(maker, t),
                  linked ? (std::vector<int>{i}) : (std::vector<int>{}));
        EXPECT_EQ(Names(DependentIterator(t)).front(), linked ? "maker" : Named("o", kOthers - 1));
    }
    // Linked again after the release: newest dependent first, the link found at once.
    maker->ReplaceReference(1, targets[1]);
    EXPECT_EQ(Names(DependentIterator(targets[1])).front(), "maker");
    EXPECT_EQ(host::ReferenceSlotsOf(maker, targets[1]), (std::vector<int>{1}));

    // With the others gone, freeing the maker frees its targets in the order it linked them.
    for (Item* other : others)
        other->DeleteAllRefs();
    log.destroyed.clear();
    delete maker;
    std::vector<std::string> expected{"maker"};
    for (int i : linkOrder)
        if (i % 2 == 0) expected.push_back(Named("t", i));
    expected.push_back("t1");
    EXPECT_EQ(log.destroyed, expected);
}

TEST_F(GraphScaleTest, MakersWithManyLinksEachStayDependentsOfOneTargetInOrder) {
    // The target's list is the longer one for some makers and the shorter for others.
    constexpr int kMakers = 70;
    Item* t = items.Make("t");
    std::vector<Item*> makers;
    for (int k = 0; k < kMakers; ++k) {
        const int links = k % 2 == 0 ? 3 : 100;
        makers.push_back(items.Make(Named("m", k), links));
        for (int i = 0; i + 1 < links; ++i)
            makers.back()->ReplaceReference(i, items.Make(Named("x", i)));
        makers.back()->ReplaceReference(links - 1, t);
    }
    std::vector<std::string> expected;
    for (int k = kMakers - 1; k >= 0; --k)
        expected.push_back(Named("m", k));
    EXPECT_EQ(Names(DependentIterator(t)), expected);
    for (int k = 0; k < kMakers; k += 3)
        makers[static_cast<std::size_t>(k)]->DeleteReference(k % 2 == 0 ? 2 : 99);
    expected.clear();
    for (int k = kMakers - 1; k >= 0; --k) {
        SCOPED_TRACE(k);
        Item* m = makers[static_cast<std::size_t>(k)];
        const bool linked = k % 3 != 0;
        if (linked) expected.push_back(Named("m", k));
        EXPECT_EQ(host::ReferenceSlotsOf(m, t),
                  linked ? (std::vector<int>{k % 2 == 0 ? 2 : 99}) : (std::vector<int>{}));
    }
    EXPECT_EQ(Names(DependentIterator(t)), expected);
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE), expected);
}

TEST_F(GraphScaleTest, ManyAnimatablesFreedInAScatteredOrderStayKnownByTheirSerials) {
    constexpr int kItems = 20000;
    std::vector<Item*> made;
    std::vector<std::uint64_t> serials;
    for (int i = 0; i < kItems; ++i) {
        made.push_back(items.Make(Named("a", i)));
        serials.push_back(made.back()->HostSerial());
    }
    // Most go, in an order unlike their creation.
    auto goes = [](int i) { return (i * 7919) % 10 != 0; };
    for (int step = 0; step < kItems; ++step) {
        const int i = (step * 7919) % kItems;
        if (goes(i)) made[static_cast<std::size_t>(i)]->DeleteMe();
    }
    std::vector<std::string> expected;
    for (int i = 0; i < kItems; ++i) {
        const bool live =
            host::IsLive(made[static_cast<std::size_t>(i)], serials[static_cast<std::size_t>(i)]);
        if (live == goes(i)) {
            ADD_FAILURE() << "a" << i << (live ? " is live" : " is gone");
            break;
        }
        if (live) expected.push_back(Named("a", i));
    }
    Walk all;
    EXPECT_TRUE(Animatable::EnumerateAllAnimatables(all));
    EXPECT_EQ(all.names, expected);

    // Freed in bulk while a walk runs: the walk goes on in creation order past them.
    Walk during;
    during.atName = expected.front();
    during.onReach = [&] {
        for (std::size_t k = 1; k < expected.size(); k += 2) {
            const int i = std::stoi(expected[k].substr(1));
            made[static_cast<std::size_t>(i)]->DeleteMe();
        }
    };
    EXPECT_TRUE(Animatable::EnumerateAllAnimatables(during));
    std::vector<std::string> kept;
    for (std::size_t k = 0; k < expected.size(); k += 2)
        kept.push_back(expected[k]);
    EXPECT_EQ(during.names, kept);
}

} // namespace
