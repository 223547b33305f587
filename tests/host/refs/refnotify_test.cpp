// Delivery of reference messages: propagation, stop answers, filters, the global switch,
// the nesting limit, and dispatch while handlers change the graph.

#include <gtest/gtest.h>

#include "host/refs/refitems.h"

using namespace reftest;

namespace {

constexpr RefMessage kOwnMessage = 0x8663DF22;
constexpr RefMessage kQueryMessage = 0x8663DFA8;

class RefNotifyTest : public ::testing::Test {
protected:
    // t <- a <- b: b references a, a references t.
    void MakeChain() {
        t = items.Make("t");
        a = items.Make("a", 1);
        b = items.Make("b", 1);
        a->ReplaceReference(0, t);
        b->ReplaceReference(0, a);
    }
    ~RefNotifyTest() override { EnableRefMsgs(); }

    Log log;
    Items items{&log};
    Item *t = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(RefNotifyTest, PropagatesWithTheRelayingDependentAsSender) {
    MakeChain();
    t->NotifyDependents(FOREVER, 0x1000, kOwnMessage);
    ASSERT_EQ(log.received.size(), 2u);
    EXPECT_EQ(log.received[0].who, "a");
    EXPECT_EQ(log.received[0].sender, t);
    EXPECT_EQ(log.received[1].who, "b");
    EXPECT_EQ(log.received[1].sender, a);
    EXPECT_EQ(log.received[1].message, kOwnMessage);
    EXPECT_EQ(log.received[1].part, PartID(0x1000));
}

TEST_F(RefNotifyTest, StopAnswerAndPropagateFlagEndTheJourney) {
    struct Case {
        const char* name;
        RefResult answerOfA;
        BOOL propagate;
        std::vector<std::string> receivers;
    };
    for (const Case& k : std::vector<Case>{
             {"succeed", REF_SUCCEED, TRUE, {"a", "b"}},
             {"dontcare", REF_DONTCARE, TRUE, {"a", "b"}},
             {"fail", REF_FAIL, TRUE, {"a", "b"}},
             {"stop", REF_STOP, TRUE, {"a"}},
             {"no propagation", REF_SUCCEED, FALSE, {"a"}},
         }) {
        Log caseLog;
        Items caseItems(&caseLog);
        Item* ct = caseItems.Make("t");
        Item* ca = caseItems.Make("a", 1);
        Item* cb = caseItems.Make("b", 1);
        ca->ReplaceReference(0, ct);
        cb->ReplaceReference(0, ca);
        ca->answer = k.answerOfA;
        ct->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL_SCLASSES, k.propagate);
        EXPECT_EQ(caseLog.Receivers(REFMSG_CHANGE), k.receivers) << k.name;
    }
}

TEST_F(RefNotifyTest, PartChangedByAHandlerTravelsOnButNotToSiblings) {
    MakeChain();
    Item* sibling = items.Make("sibling", 1);
    sibling->ReplaceReference(0, t); // delivered first (newest)
    sibling->onMessage = [](Item&, ReferenceTarget*, PartID& part, RefMessage) {
        part = 7;
        return REF_SUCCEED;
    };
    a->onMessage = [](Item&, ReferenceTarget*, PartID& part, RefMessage) {
        part |= 0x10;
        return REF_SUCCEED;
    };
    t->NotifyDependents(FOREVER, 1, REFMSG_CHANGE);
    ASSERT_EQ(log.received.size(), 3u);
    EXPECT_EQ(log.received[1].who, "a");
    EXPECT_EQ(log.received[1].part, PartID(1));
    EXPECT_EQ(log.received[2].who, "b");
    EXPECT_EQ(log.received[2].part, PartID(0x11));
}

TEST_F(RefNotifyTest, PartCarriesAPointer) {
    MakeChain();
    ReferenceTarget* found = nullptr;
    a->onMessage = [](Item& self, ReferenceTarget*, PartID& part, RefMessage message) {
        if (message != kQueryMessage) return REF_SUCCEED;
        *reinterpret_cast<ReferenceTarget**>(part) = self.refs[0];
        return REF_STOP;
    };
    t->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&found), kQueryMessage);
    EXPECT_EQ(found, t);
}

TEST_F(RefNotifyTest, SuperclassFilterAppliesAtEveryLevel) {
    Item* target = items.Make("t");
    Item* geom = items.Make("geom", 1, 0x10);
    Item* rec = items.Make("rec", 1, 0x8663DFA6);
    Item* recOfRec = items.Make("recOfRec", 1, 0x8663DFA6);
    Item* other = items.Make("otherOfRec", 1, 0x10);
    geom->ReplaceReference(0, target);
    rec->ReplaceReference(0, target);
    recOfRec->ReplaceReference(0, rec);
    other->ReplaceReference(0, rec);

    target->NotifyDependents(FOREVER, PART_ALL, 0x8663DF11, 0x8663DFA6);
    EXPECT_EQ(log.Receivers(0x8663DF11), (std::vector<std::string>{"rec", "recOfRec"}));
}

TEST_F(RefNotifyTest, GlobalSwitchIsNotACounter) {
    MakeChain();
    DisableRefMsgs();
    DisableRefMsgs();
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_TRUE(log.received.empty());
    EnableRefMsgs();
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE), (std::vector<std::string>{"a", "b"}));
}

TEST_F(RefNotifyTest, SwitchedOffDuringDispatchStopsTheRest) {
    MakeChain();
    Item* first = items.Make("first", 1);
    first->ReplaceReference(0, t);
    first->onMessage = [](Item&, ReferenceTarget*, PartID&, RefMessage message) {
        if (message == REFMSG_CHANGE) DisableRefMsgs();
        return REF_SUCCEED;
    };
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE), (std::vector<std::string>{"first"}));
}

TEST_F(RefNotifyTest, RebroadcastLoopIsCutAtDepth64) {
    MakeChain();
    // a answers every message by sending it again from t: an endless echo without the limit.
    a->onMessage = [this](Item&, ReferenceTarget*, PartID&, RefMessage message) {
        if (message != REFMSG_CHANGE) return REF_SUCCEED;
        t->NotifyDependents(FOREVER, PART_ALL, message, NOTIFY_ALL_SCLASSES, FALSE);
        return REF_STOP;
    };
    t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE).size(), 64u);
}

TEST_F(RefNotifyTest, DispatchSurvivesSelfDeletionAndDeletionOfOthers) {
    Item* target = items.Make("t");
    target->SetAFlag(A_LOCK_TARGET);
    Item* a1 = items.Make("a1", 1);
    Item* a2 = items.Make("a2", 1);
    Item* a3 = items.Make("a3", 1);
    Item* a4 = items.Make("a4", 1);
    for (Item* m : {a1, a2, a3, a4})
        m->ReplaceReference(0, target);
    // Delivery order a4, a3, a2, a1: a4 deletes itself, a3 deletes a2 (not yet visited).
    a4->onMessage = [](Item& self, ReferenceTarget*, PartID&, RefMessage message) {
        if (message == REFMSG_CHANGE) self.DeleteMe();
        return REF_SUCCEED;
    };
    a3->onMessage = [a2](Item&, ReferenceTarget*, PartID&, RefMessage message) {
        if (message == REFMSG_CHANGE) a2->DeleteMe();
        return REF_SUCCEED;
    };
    target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE), (std::vector<std::string>{"a4", "a3", "a1"}));
    EXPECT_TRUE(log.Destroyed("a4"));
    EXPECT_TRUE(log.Destroyed("a2"));
    EXPECT_EQ(target->NumDependents(), 2);
}

TEST_F(RefNotifyTest, DispatchSurvivesRepointingAndNewDependents) {
    Item* target = items.Make("t");
    Item* elsewhere = items.Make("elsewhere");
    elsewhere->SetAFlag(A_LOCK_TARGET);
    Item* a1 = items.Make("a1", 1);
    Item* a2 = items.Make("a2", 1);
    a1->ReplaceReference(0, target);
    a2->ReplaceReference(0, target);
    // a2 (first) moves a1 away and adds a new record; neither a1 nor the record hear it.
    a2->onMessage = [&](Item&, ReferenceTarget*, PartID&, RefMessage message) {
        if (message != REFMSG_CHANGE) return REF_SUCCEED;
        a1->ReplaceReference(0, elsewhere);
        items.Make("record", 1)->ReplaceReference(0, target);
        return REF_SUCCEED;
    };
    target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE), (std::vector<std::string>{"a2"}));
    EXPECT_EQ(Names(DependentIterator(target)), (std::vector<std::string>{"record", "a2"}));
}

TEST_F(RefNotifyTest, SenderDeletedByAHandlerEndsDispatch) {
    Item* target = items.Make("t");
    Item* a1 = items.Make("a1", 1);
    Item* a2 = items.Make("a2", 1);
    a1->ReplaceReference(0, target);
    a2->ReplaceReference(0, target);
    a2->onMessage = [target](Item&, ReferenceTarget*, PartID&, RefMessage message) {
        if (message == REFMSG_CHANGE) target->DeleteMe();
        return REF_SUCCEED;
    };
    target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(log.Receivers(REFMSG_CHANGE), (std::vector<std::string>{"a2"}));
    EXPECT_TRUE(log.Destroyed("t"));
    EXPECT_EQ(a1->refs[0], nullptr);
}

} // namespace
