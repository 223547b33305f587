// Deep copies through one remap directory: each target is cloned once, clones that kept a
// reference to a fellow original are redirected to its copy, post-patch procs run after that.

#include <gtest/gtest.h>

#include "host/refs/refitems.h"

using namespace reftest;

namespace {

class CloneTest : public ::testing::Test {
protected:
    Log log;
    Items items{&log};
};

Item* RefOf(Item* item, int i) {
    return static_cast<Item*>(item->refs.at(static_cast<std::size_t>(i)));
}

// Records, when it runs, what reference 1 of a clone holds then.
struct Peek : PostPatchProc {
    Item* clone;
    ReferenceTarget** seen;
    Peek(Item* clone, ReferenceTarget** seen) : clone(clone), seen(seen) {}
    int Proc(RemapDir&) override {
        *seen = clone->refs[1];
        return 1;
    }
};

TEST_F(CloneTest, HierarchyIsCopiedOnceAndFellowOriginalsAreRedirectedBeforePostPatch) {
    // top -> {first, second}; a -> shared; b -> {shared, a (shared on clone), outsider (shared
    // on clone)}. b keeps its reference to a when cloned: the directory must redirect it to
    // a's copy whether a is cloned before or after b. outsider is never cloned and stays.
    for (bool aFirst : {true, false}) {
        const std::size_t liveBefore = host::LiveAnimatableCount();
        Item* shared = items.Make("shared");
        Item* outsider = items.Make("outsider");
        outsider->SetAFlag(A_LOCK_TARGET);
        Item* a = items.Make("a", 1);
        Item* b = items.Make("b", 3);
        Item* top = items.Make("top", 2);
        a->ReplaceReference(0, shared);
        b->ReplaceReference(0, shared);
        b->ReplaceReference(1, a);
        b->ReplaceReference(2, outsider);
        b->sharedOnClone = {1, 2};
        top->ReplaceReference(0, aFirst ? a : b);
        top->ReplaceReference(1, aFirst ? b : a);
        ReferenceTarget* seenByProc = nullptr;
        b->onClone = [&seenByProc](Item& copy, RemapDir& remap) {
            remap.AddPostPatchProc(new Peek(&copy, &seenByProc), true);
        };

        auto* copy = static_cast<Item*>(CloneRefHierarchy(top));
        ASSERT_NE(copy, nullptr);
        Item* ca = RefOf(copy, aFirst ? 0 : 1);
        Item* cb = RefOf(copy, aFirst ? 1 : 0);
        ASSERT_EQ(ca->name, "a'");
        ASSERT_EQ(cb->name, "b'");
        EXPECT_EQ(cb->refs[0], ca->refs[0]) << "shared cloned once, aFirst " << aFirst;
        EXPECT_EQ(RefOf(ca, 0)->name, "shared'");
        EXPECT_EQ(cb->refs[1], ca) << "kept reference redirected, aFirst " << aFirst;
        EXPECT_EQ(cb->refs[2], outsider);
        EXPECT_EQ(seenByProc, ca) << "post-patch ran before the redirection, aFirst " << aFirst;
        // The graph follows the redirection: the originals keep only their own dependents.
        EXPECT_EQ(Names(DependentIterator(a)), (std::vector<std::string>{"top", "b"}));
        EXPECT_EQ(Names(DependentIterator(ca)), (std::vector<std::string>{"b'", "top'"}));
        EXPECT_EQ(outsider->NumDependents(), 2);
        EXPECT_EQ(top->refs[aFirst ? 0 : 1], a);

        // The copy is one connected hierarchy: deleting its top frees all of it.
        copy->DeleteMe();
        top->DeleteMe();
        EXPECT_EQ(host::LiveAnimatableCount(), liveBefore + 1) << "only outsider is left";
        outsider->DeleteMe();
    }
}

TEST_F(CloneTest, EachCallIsItsOwnCloneOperation) {
    Item* shared = items.Make("shared");
    Item* top = items.Make("top", 1);
    top->ReplaceReference(0, shared);

    EXPECT_EQ(CloneRefHierarchy(nullptr), nullptr);
    auto* first = static_cast<Item*>(CloneRefHierarchy(top));
    auto* second = static_cast<Item*>(CloneRefHierarchy(top));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->refs[0], second->refs[0]);
    EXPECT_NE(first->refs[0], shared);
    first->DeleteMe();
    second->DeleteMe();
}

TEST_F(CloneTest, MappingOfAFreedCloneIsForgotten) {
    Item* original = items.Make("original");
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<Item*>(remap->CloneRef(original));
    ASSERT_NE(copy, nullptr);
    copy->DeleteMe();
    EXPECT_EQ(remap->FindMapping(original), nullptr);
    auto* again = static_cast<Item*>(remap->CloneRef(original));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(remap->FindMapping(original), again);
    remap->DeleteThis();
    again->DeleteMe();
}

} // namespace
