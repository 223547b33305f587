// The Particle Flow source and action-list helper keep their action lists (and the source its
// set of action lists) in a block of their own (the source's fourth): one message per change,
// again when the change is undone or redone, the block owned by the object and a dependent of
// each action node, an action node in one list at a time, a deleted node out of every list; the
// source is a particle system.

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "sdk/pfobject.h"
#include "sdk/refmessages.h"
#include "sdk/scenehost.h"

namespace {

class MessageLog : public ReferenceMaker {
public:
    explicit MessageLog(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~MessageLog() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m,
                               BOOL) override {
        if (m != REFMSG_CHANGE) messages.push_back(m);
        return REF_STOP;
    }
    ReferenceTarget* target = nullptr;
    std::vector<RefMessage> messages;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

// Each message of a Particle Flow object with the lengths of its lists when it arrives.
class StateLog : public ReferenceMaker {
public:
    using Entry = std::tuple<RefMessage, int, int>; // message, actions, action lists
    explicit StateLog(Object* pf)
        : list(dynamic_cast<IPFActionList*>(pf->GetInterface(PFACTIONLIST_INTERFACE))),
          set(dynamic_cast<IPFActionListSet*>(pf->GetInterface(PFACTIONLISTSET_INTERFACE))) {
        ReplaceReference(0, pf);
    }
    ~StateLog() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m,
                               BOOL) override {
        if (m != REFMSG_CHANGE)
            entries.emplace_back(m, list->NumActions(), set ? set->NumActionLists() : 0);
        return REF_STOP;
    }
    ReferenceTarget* target = nullptr;
    IPFActionList* list;
    IPFActionListSet* set;
    std::vector<Entry> entries;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

class PFListsTest : public ::testing::Test {
protected:
    void SetUp() override { host::test::ResetSceneForTest(); }
    void TearDown() override {
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
    }
    template <class T> T* NewNode(SClass_ID sc, Class_ID id, const wchar_t* name, INode** node) {
        auto* obj = static_cast<Object*>(static_cast<Animatable*>(ip->CreateInstance(sc, id)));
        *node = ip->CreateObjectNode(obj, name);
        return dynamic_cast<T*>(static_cast<Animatable*>(obj));
    }
    INode* Action(const wchar_t* name) {
        INode* node = nullptr;
        NewNode<Object>(SCLASS_HELPER, PF_OPERATOR_CLASS_ID, name, &node);
        return node;
    }
    Interface* ip = GetCOREInterface();
};

TEST_F(PFListsTest, OneMessagePerChange) {
    INode* sourceNode = nullptr;
    auto* source = NewNode<Object>(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, L"Source", &sourceNode);
    ASSERT_NE(source, nullptr);
    auto* list = dynamic_cast<IPFActionList*>(source->GetInterface(PFACTIONLIST_INTERFACE));
    auto* set = dynamic_cast<IPFActionListSet*>(source->GetInterface(PFACTIONLISTSET_INTERFACE));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(GetPFObject(source), source);
    EXPECT_FALSE(source->CanCopyAnim());
    INode* eventNode = nullptr;
    auto* event = NewNode<Object>(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Event", &eventNode);
    EXPECT_NE(event->GetInterface(PFACTIONLIST_INTERFACE), nullptr);
    EXPECT_EQ(event->GetInterface(PFACTIONLISTSET_INTERFACE), nullptr) << "only the source";

    MessageLog log(source);
    INode* a = Action(L"a");
    INode* b = Action(L"b");
    EXPECT_TRUE(list->AppendAction(a));
    EXPECT_TRUE(list->InsertAction(b, 0));
    EXPECT_TRUE(list->ActivateAction(1, false));
    EXPECT_TRUE(set->AppendActionList(eventNode));
    EXPECT_TRUE(list->RemoveAction(0));
    EXPECT_TRUE(set->RemoveActionList(0));
    EXPECT_EQ(log.messages, (std::vector<RefMessage>{
                                REFMSG_PF_ACTION_LIST_CHANGED, REFMSG_PF_ACTION_LIST_CHANGED,
                                REFMSG_PF_ACTIVITY_CHANGED, REFMSG_SUBANIM_STRUCTURE_CHANGED,
                                REFMSG_PF_ACTION_LIST_CHANGED, REFMSG_SUBANIM_STRUCTURE_CHANGED}));
    ASSERT_EQ(list->NumActions(), 1);
    EXPECT_EQ(list->GetAction(0), a);
    EXPECT_FALSE(list->IsActionActive(0));

    // The block that holds a is owned by the source and is one of a's dependents. The source
    // keeps it as its fourth block, where the parameters' walks do not look; the action-list
    // helper as its first.
    ASSERT_EQ(source->NumParamBlocks(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(source->GetParamBlock(i), nullptr) << i;
    IParamBlock2* block = source->GetParamBlock(3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(source->GetReference(0), block);
    ASSERT_EQ(event->NumParamBlocks(), 1);
    EXPECT_EQ(event->GetParamBlock(0), event->GetReference(0));
    EXPECT_EQ(block->GetOwner(), source);
    bool blockDepends = false;
    DependentIterator it(a);
    while (ReferenceMaker* m = it.Next())
        blockDepends = blockDepends || m == block;
    EXPECT_TRUE(blockDepends);

    auto* other = dynamic_cast<IPFActionList*>(event->GetInterface(PFACTIONLIST_INTERFACE));
    EXPECT_FALSE(other->AppendAction(a)) << "a sits in the source's list";
    EXPECT_FALSE(other->InsertAction(b, 3)) << "past the end";
    EXPECT_FALSE(other->AppendAction(nullptr));
    EXPECT_TRUE(other->AppendAction(b));
}

TEST_F(PFListsTest, EditsAreUndone) {
    INode* sourceNode = nullptr;
    auto* source = NewNode<Object>(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, L"Source", &sourceNode);
    auto* list = dynamic_cast<IPFActionList*>(source->GetInterface(PFACTIONLIST_INTERFACE));
    INode* a = Action(L"a");
    list->AppendAction(a);
    theHold.Begin();
    list->InsertAction(Action(L"b"), 0);
    theHold.Accept(L"insert");
    EXPECT_EQ(list->NumActions(), 2);
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(list->NumActions(), 1);
    EXPECT_EQ(list->GetAction(0), a);
}

TEST_F(PFListsTest, UndoAndRedoSendEachChangesMessageAgainOnceTheListsAreBack) {
    INode* sourceNode = nullptr;
    auto* source = NewNode<Object>(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, L"Source", &sourceNode);
    auto* list = dynamic_cast<IPFActionList*>(source->GetInterface(PFACTIONLIST_INTERFACE));
    auto* set = dynamic_cast<IPFActionListSet*>(source->GetInterface(PFACTIONLISTSET_INTERFACE));
    INode* eventNode = nullptr;
    NewNode<Object>(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Event", &eventNode);
    INode* other = nullptr;
    NewNode<Object>(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Other", &other);
    list->AppendAction(Action(L"a"));
    set->AppendActionList(eventNode);
    StateLog log(source);
    struct Case {
        const char* label;
        std::function<void()> edit;
        RefMessage message;
        int actionsBefore, listsBefore, actionsAfter, listsAfter;
    };
    const Case cases[] = {
        {"insertion", [&] { list->InsertAction(Action(L"b"), 0); }, REFMSG_PF_ACTION_LIST_CHANGED,
         1, 1, 2, 1},
        {"removal", [&] { list->RemoveAction(0); }, REFMSG_PF_ACTION_LIST_CHANGED, 1, 1, 0, 1},
        {"activity", [&] { list->ActivateAction(0, false); }, REFMSG_PF_ACTIVITY_CHANGED, 1, 1, 1,
         1},
        {"wiring", [&] { set->AppendActionList(other); }, REFMSG_SUBANIM_STRUCTURE_CHANGED, 1, 1, 1,
         2},
        {"unwiring", [&] { set->RemoveActionList(0); }, REFMSG_SUBANIM_STRUCTURE_CHANGED, 1, 1, 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        theHold.Begin();
        c.edit();
        theHold.Accept(L"edit");
        log.entries.clear();
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(log.entries,
                  (std::vector<StateLog::Entry>{{c.message, c.actionsBefore, c.listsBefore}}));
        EXPECT_TRUE(list->IsActionActive(0)) << "the activity is back";
        log.entries.clear();
        ASSERT_TRUE(host::Redo());
        EXPECT_EQ(log.entries,
                  (std::vector<StateLog::Entry>{{c.message, c.actionsAfter, c.listsAfter}}));
        ASSERT_TRUE(host::Undo());
    }
}

// A node deleted from the scene leaves the lists that hold it (no empty slot is kept), one
// REFMSG_PF_LIST_CHANGED per entry; undoing the deletion puts it back and says so again.
TEST_F(PFListsTest, ADeletedNodeLeavesTheListsThatHoldIt) {
    INode* sourceNode = nullptr;
    auto* source = NewNode<Object>(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, L"Source", &sourceNode);
    auto* list = dynamic_cast<IPFActionList*>(source->GetInterface(PFACTIONLIST_INTERFACE));
    auto* set = dynamic_cast<IPFActionListSet*>(source->GetInterface(PFACTIONLISTSET_INTERFACE));
    INode* eventNode = nullptr;
    auto* event = NewNode<Object>(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Event", &eventNode);
    auto* eventList = dynamic_cast<IPFActionList*>(event->GetInterface(PFACTIONLIST_INTERFACE));
    INode* a = Action(L"a");
    INode* b = Action(L"b");
    INode* c = Action(L"c");
    list->AppendAction(a);
    list->AppendAction(b);
    eventList->AppendAction(c);
    set->AppendActionList(eventNode);
    StateLog log(source);

    ip->DeleteNode(a);
    EXPECT_EQ(log.entries, (std::vector<StateLog::Entry>{{REFMSG_PF_LIST_CHANGED, 1, 1}}));
    ASSERT_EQ(list->NumActions(), 1);
    EXPECT_EQ(list->GetAction(0), b);
    EXPECT_EQ(eventList->NumActions(), 1) << "the other list keeps its own";

    log.entries.clear();
    theHold.Begin();
    ip->DeleteNode(eventNode);
    theHold.Accept(L"delete");
    EXPECT_EQ(log.entries, (std::vector<StateLog::Entry>{{REFMSG_PF_LIST_CHANGED, 1, 0}}));
    EXPECT_EQ(set->NumActionLists(), 0);
    log.entries.clear();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(log.entries, (std::vector<StateLog::Entry>{{REFMSG_PF_LIST_CHANGED, 1, 1}}));
    ASSERT_EQ(set->NumActionLists(), 1);
    EXPECT_EQ(set->GetActionList(0), eventNode);
}

TEST_F(PFListsTest, TheSourceIsAParticleSystem) {
    INode* node = nullptr;
    auto* source = NewNode<Object>(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, L"Source", &node);
    auto* event = NewNode<Object>(SCLASS_HELPER, PF_ENGINE_CLASS_ID, L"Event", &node);
    EXPECT_TRUE(source->IsParticleSystem());
    EXPECT_EQ(source->GetInterface(I_PARTICLEOBJ), static_cast<void*>(source));
    EXPECT_FALSE(event->IsParticleSystem());
}

} // namespace
