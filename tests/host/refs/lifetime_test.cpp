// Target lifetime: auto-deletion, the lock flag, explicit deletion and reference transfer.

#include <gtest/gtest.h>

#include "host/refs/refitems.h"

using namespace reftest;

namespace {

class LifetimeTest : public ::testing::Test {
protected:
    Log log;
    Items items{&log};
};

TEST_F(LifetimeTest, LastDependentGoingDeletesTheTargetUnlessLockedOrKept) {
    struct Case {
        const char* name;
        bool locked;
        BOOL delOld;
        bool deleted;
    };
    for (const Case& k : std::vector<Case>{
             {"replaced, delete old", false, TRUE, true},
             {"replaced, keep old", false, FALSE, false},
             {"locked", true, TRUE, false},
         }) {
        Log caseLog;
        Items caseItems(&caseLog);
        Item* t = caseItems.Make("t");
        Item* m = caseItems.Make("m", 1);
        if (k.locked) t->SetAFlag(A_LOCK_TARGET);
        m->ReplaceReference(0, t);
        m->ReplaceReference(0, nullptr, k.delOld);
        EXPECT_EQ(caseLog.Destroyed("t"), k.deleted) << k.name;
    }
}

TEST_F(LifetimeTest, AReferenceThatIsNoRealDependencyStillKeepsItsTargetAlive) {
    Item* t = items.Make("t");
    Item* loose = items.Make("loose", 1);
    Item* real = items.Make("real", 1);
    loose->realDependency = FALSE;
    loose->ReplaceReference(0, t);
    real->ReplaceReference(0, t);
    real->DeleteReference(0);
    EXPECT_FALSE(log.Destroyed("t"));
    EXPECT_EQ(Names(DependentIterator(t)), (std::vector<std::string>{"loose"}));
    loose->DeleteReference(0);
    EXPECT_TRUE(log.Destroyed("t"));
}

TEST_F(LifetimeTest, MaybeAutoDeleteHonoursLockAndDependents) {
    Item* t = items.Make("t");
    Item* m = items.Make("m", 1);
    t->SetAFlag(A_LOCK_TARGET);
    m->ReplaceReference(0, t);
    m->DeleteReference(0);
    t->MaybeAutoDelete();
    EXPECT_FALSE(log.Destroyed("t"));
    t->ClearAFlag(A_LOCK_TARGET);
    m->ReplaceReference(0, t);
    t->MaybeAutoDelete(); // still referenced
    EXPECT_FALSE(log.Destroyed("t"));
    m->ReplaceReference(0, nullptr, FALSE);
    t->MaybeAutoDelete();
    EXPECT_TRUE(log.Destroyed("t"));
}

TEST_F(LifetimeTest, AutoDeletionCascadesDownTheGraph) {
    Item* leaf = items.Make("leaf");
    Item* mid = items.Make("mid", 1);
    Item* top = items.Make("top", 1);
    mid->ReplaceReference(0, leaf);
    top->ReplaceReference(0, mid);
    top->DeleteReference(0);
    EXPECT_TRUE(log.Destroyed("mid"));
    EXPECT_TRUE(log.Destroyed("leaf"));
}

TEST_F(LifetimeTest, DeleteMeTellsDependentsFirstThenNullsTheirReferences) {
    Item* t = items.Make("t");
    Item* a = items.Make("a", 2);
    Item* b = items.Make("b", 1);
    Item* c = items.Make("c", 1); // depends on a, must not hear t's deletion
    a->ReplaceReference(0, t);
    a->ReplaceReference(1, t);
    b->ReplaceReference(0, t);
    c->ReplaceReference(0, a);
    bool referencedWhenTold = false;
    a->onMessage = [&](Item& self, ReferenceTarget* sender, PartID&, RefMessage message) {
        if (message == REFMSG_TARGET_DELETED)
            referencedWhenTold = sender == t && self.refs[0] == t && !log.Destroyed("t");
        return REF_SUCCEED;
    };
    t->DeleteMe();
    EXPECT_TRUE(referencedWhenTold);
    EXPECT_EQ(log.Receivers(REFMSG_TARGET_DELETED), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(log.Destroyed("t"));
    EXPECT_EQ(a->refs, (std::vector<ReferenceTarget*>{nullptr, nullptr}));
    EXPECT_EQ(b->refs[0], nullptr);
    EXPECT_FALSE(log.Destroyed("a"));
}

TEST_F(LifetimeTest, DeletionFindsReferencesTheMakerMovedOnItsOwn) {
    Item* t = items.Make("t");
    Item* u = items.Make("u");
    Item* holder = items.Make("holder", 3);
    holder->ReplaceReference(0, t);
    holder->ReplaceReference(1, u);
    // The holder compacts its list without telling the host: t moves from 0 to 2.
    holder->refs = {nullptr, u, t};
    t->DeleteMe();
    EXPECT_EQ(holder->refs, (std::vector<ReferenceTarget*>{nullptr, u, nullptr}));
    EXPECT_TRUE(log.Destroyed("t"));
    u->TransferReferences(nullptr);
    EXPECT_EQ(holder->refs[1], nullptr);
    EXPECT_FALSE(log.Destroyed("u"));
}

TEST_F(LifetimeTest, DeleteMeDropsTheTargetsOwnReferences) {
    Item* t = items.Make("t", 1);
    Item* below = items.Make("below");
    t->ReplaceReference(0, below);
    t->DeleteMe();
    EXPECT_TRUE(log.Destroyed("below"));
}

TEST_F(LifetimeTest, FreeingAMakerDirectlyReleasesItsTargets) {
    Item* t = items.Make("t");
    Item* m = items.Make("m", 1);
    m->ReplaceReference(0, t);
    m->DeleteThis();
    EXPECT_TRUE(log.Destroyed("t"));
}

TEST_F(LifetimeTest, FreeingATargetDirectlyNullsReferencesToIt) {
    Item* t = items.Make("t");
    Item* m = items.Make("m", 1);
    m->ReplaceReference(0, t);
    t->DeleteThis();
    EXPECT_EQ(m->refs[0], nullptr);
    EXPECT_TRUE(log.received.empty());
}

TEST_F(LifetimeTest, TransferMovesOnlyPermittedIndicesAndDeletesNothing) {
    Item* from = items.Make("from");
    Item* to = items.Make("to");
    Item* m = items.Make("m", 3);
    Item* n = items.Make("n", 1);
    m->ReplaceReference(0, from);
    m->ReplaceReference(1, from);
    m->ReplaceReference(2, from);
    n->ReplaceReference(0, from);
    m->mayTransfer = [](int i) { return i != 1; };

    from->TransferReferences(to);
    EXPECT_EQ(m->refs, (std::vector<ReferenceTarget*>{to, from, to}));
    EXPECT_EQ(n->refs[0], to);
    EXPECT_EQ(Names(DependentIterator(to)), (std::vector<std::string>{"m", "n"}));
    EXPECT_EQ(Names(DependentIterator(from)), (std::vector<std::string>{"m"}));

    m->mayTransfer = nullptr;
    from->TransferReferences(to);
    EXPECT_EQ(from->NumDependents(), 0);
    EXPECT_FALSE(log.Destroyed("from")); // callers decide
    from->MaybeAutoDelete();
    EXPECT_TRUE(log.Destroyed("from"));
}

} // namespace
