// Dependents bookkeeping: order, one entry per maker, iteration and the transitive walk.

#include <gtest/gtest.h>

#include "host/refs/refitems.h"
#include "sdk/refslots.h"

using namespace reftest;

namespace {

class DependentsTest : public ::testing::Test {
protected:
    Log log;
    Items items{&log};
};

TEST_F(DependentsTest, NewestDependentComesFirstEverywhere) {
    Item* t = items.Make("t");
    for (const char* name : {"a", "b", "c"})
        items.Make(name, 1)->ReplaceReference(0, t);

    EXPECT_EQ(Names(DependentIterator(t)), (std::vector<std::string>{"c", "b", "a"}));
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(DependentsTest, ReReferencingMovesMakerToTheFront) {
    Item* t = items.Make("t");
    Item* a = items.Make("a", 1);
    Item* b = items.Make("b", 1);
    a->ReplaceReference(0, t);
    b->ReplaceReference(0, t);
    a->ReplaceReference(0, nullptr, FALSE);
    a->ReplaceReference(0, t);
    EXPECT_EQ(Names(DependentIterator(t)), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DependentsTest, MakerReferencingThroughSeveralIndicesIsOneDependent) {
    Item* t = items.Make("t");
    Item* m = items.Make("m", 3);
    m->ReplaceReference(0, t);
    m->ReplaceReference(2, t);

    EXPECT_EQ(t->NumDependents(), 1);
    EXPECT_EQ(Names(DependentIterator(t)), (std::vector<std::string>{"m"}));
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE).size(), 1u);

    // Still a dependent while one index points there.
    m->DeleteReference(0);
    EXPECT_EQ(t->NumDependents(), 1);
    EXPECT_FALSE(log.Destroyed("t"));
    m->DeleteReference(2);
    EXPECT_TRUE(log.Destroyed("t"));
}

TEST_F(DependentsTest, NumRefsIsReadAfreshEachTime) {
    Item* t = items.Make("t");
    Item* m = items.Make("m", 1);
    m->ReplaceReference(0, t);
    m->refs.resize(4); // the maker grows its list on its own
    EXPECT_EQ(m->ReplaceReference(3, t), REF_SUCCEED);
    EXPECT_EQ(m->ReplaceReference(4, t), REF_FAIL);
    m->DeleteReference(0);
    EXPECT_EQ(t->NumDependents(), 1);
    m->DeleteAllRefs();
    EXPECT_TRUE(log.Destroyed("t"));
}

TEST_F(DependentsTest, SlotsOfATargetFollowTheMakersReferences) {
    Item* t = items.Make("t");
    Item* other = items.Make("other");
    Item* m = items.Make("m", 8);
    Item* stranger = items.Make("stranger", 2);
    m->ReplaceReference(5, t);
    m->ReplaceReference(1, t);
    m->ReplaceReference(3, other);
    EXPECT_EQ(host::ReferenceSlotsOf(m, t), (std::vector<int>{1, 5}));
    EXPECT_EQ(host::ReferenceSlotsOf(m, other), (std::vector<int>{3}));
    EXPECT_TRUE(host::ReferenceSlotsOf(stranger, t).empty());
    EXPECT_TRUE(host::ReferenceSlotsOf(nullptr, t).empty());

    // A maker that moves a reference between its slots on its own is read whole.
    m->refs[6] = t;
    m->refs[5] = nullptr;
    EXPECT_EQ(host::ReferenceSlotsOf(m, t), (std::vector<int>{1, 6}));
    m->DeleteReference(1);
    EXPECT_EQ(host::ReferenceSlotsOf(m, t), (std::vector<int>{6}));
    EXPECT_EQ(t->NumDependents(), 1);
}

TEST_F(DependentsTest, ChangingReferencesSendsNoMessage) {
    // Whoever depends on the maker or on the targets hears nothing of the maker's changes.
    Item* t = items.Make("t");
    Item* u = items.Make("u");
    Item* m = items.Make("m", 2);
    items.Make("onT", 1)->ReplaceReference(0, t);
    items.Make("onU", 1)->ReplaceReference(0, u);
    items.Make("onM", 1)->ReplaceReference(0, m);
    m->ReplaceReference(0, t);
    m->ReplaceReference(1, t);
    m->ReplaceReference(0, u);
    t->TransferReferences(u);
    m->DeleteReference(1);
    m->DeleteAllRefs();
    EXPECT_TRUE(log.received.empty());
}

TEST_F(DependentsTest, ReplaceReferenceRejectsBadIndexAndSelfReference) {
    Item* m = items.Make("m", 1);
    Item* t = items.Make("t");
    EXPECT_EQ(m->ReplaceReference(-1, t), REF_FAIL);
    EXPECT_EQ(m->ReplaceReference(1, t), REF_FAIL);
    EXPECT_EQ(m->ReplaceReference(0, m), REF_FAIL);
    EXPECT_EQ(m->GetReference(0), nullptr);
}

TEST_F(DependentsTest, IteratorSurvivesRemovalOfCurrentAndLaterDependents) {
    Item* t = items.Make("t");
    Item* u = items.Make("u");
    u->SetAFlag(A_LOCK_TARGET);
    t->SetAFlag(A_LOCK_TARGET);
    Item* a = items.Make("a", 1);
    Item* b = items.Make("b", 1);
    Item* c = items.Make("c", 1);
    for (Item* m : {a, b, c})
        m->ReplaceReference(0, t);

    DependentIterator it(t);
    std::vector<std::string> seen;
    while (ReferenceMaker* m = it.Next()) {
        auto* item = static_cast<Item*>(m);
        seen.push_back(item->name);
        item->ReplaceReference(0, u);                                 // the current one leaves
        if (item == c) b->ReplaceReference(0, u);                     // and a later one
        if (item == c) items.Make("late", 1)->ReplaceReference(0, t); // not visited
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"c", "a"}));
}

TEST_F(DependentsTest, IteratorSkipsFreedDependents) {
    Item* t = items.Make("t");
    Item* a = items.Make("a", 1);
    Item* b = items.Make("b", 1);
    a->ReplaceReference(0, t);
    b->ReplaceReference(0, t);
    DependentIterator it(t);
    EXPECT_EQ(it.Next(), b);
    a->DeleteMe();
    EXPECT_EQ(it.Next(), nullptr);
}

// Records the names a walk visits and answers per name.
struct Walk : DependentEnumProc {
    std::vector<std::string> visited;
    std::string haltAt, skipAt;
    int proc(ReferenceMaker* m) override {
        auto* item = static_cast<Item*>(m);
        visited.push_back(item->name);
        if (item->name == haltAt) return DEP_ENUM_HALT;
        if (item->name == skipAt) return DEP_ENUM_SKIP;
        return DEP_ENUM_CONTINUE;
    }
};

// A maker that hides itself and everything behind it from dependents walks.
class Hider : public Item {
public:
    using Item::Item;
    int DoEnumDependentsImpl(DependentEnumProc*) override { return 0; }
};

class EnumDependentsTest : public DependentsTest {
protected:
    // t <- a <- c, t <- b <- c (a diamond), c <- d.
    void SetUp() override {
        t = items.Make("t");
        a = items.Make("a", 1);
        b = items.Make("b", 1);
        c = items.Make("c", 2);
        d = items.Make("d", 1);
        a->ReplaceReference(0, t);
        b->ReplaceReference(0, t);
        c->ReplaceReference(0, a);
        c->ReplaceReference(1, b);
        d->ReplaceReference(0, c);
    }
    Item *t, *a, *b, *c, *d;
};

TEST_F(EnumDependentsTest, StartsWithTheTargetAndVisitsEachMakerOnce) {
    Walk walk;
    EXPECT_EQ(t->DoEnumDependents(&walk), 0);
    EXPECT_EQ(walk.visited, (std::vector<std::string>{"t", "b", "c", "d", "a"}));
}

TEST_F(EnumDependentsTest, HaltAndSkipAnswers) {
    struct Case {
        std::string halt, skip;
        std::vector<std::string> visited;
        int result;
    };
    for (const Case& k : std::vector<Case>{
             {"c", "", {"t", "b", "c"}, 1},
             {"", "b", {"t", "b", "a", "c", "d"}, 0},
             {"", "c", {"t", "b", "c", "a"}, 0},
             {"t", "", {"t"}, 1},
         }) {
        Walk walk;
        walk.haltAt = k.halt;
        walk.skipAt = k.skip;
        EXPECT_EQ(t->DoEnumDependents(&walk), k.result) << k.halt << "/" << k.skip;
        EXPECT_EQ(walk.visited, k.visited) << k.halt << "/" << k.skip;
    }
}

TEST_F(DependentsTest, OverriddenImplHidesTheMakerAndWhatIsBehindIt) {
    Item* t = items.Make("t");
    Item* a = items.Make("a", 1);
    auto* hider = new Hider("hider", &log, 1, 0x10);
    Item* behind = items.Make("behind", 1);
    a->ReplaceReference(0, t);
    hider->ReplaceReference(0, t);
    behind->ReplaceReference(0, hider);

    Walk walk;
    t->DoEnumDependents(&walk);
    EXPECT_EQ(walk.visited, (std::vector<std::string>{"t", "a"}));
    // The hider goes with behind's references when the items are freed.
}

} // namespace
