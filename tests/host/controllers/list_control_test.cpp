// The list controllers: the list interface, the sub-animatable layout (entries, the empty slot
// that appends, the weights block last: the list's parameter block with an animatable weight
// table that follows the entries), the messages of each edit (258 after a structure change,
// also while undoing; 247 after a rename; 80 with part 0 after a new active entry; 80 from the
// weights block), undo and redo, copies and scene files, older files' weights.

#include <gtest/gtest.h>

#include <vector>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/listcontrol.h"
#include "sdk/refmessages.h"
#include "sdk/trackedclasses.h"
#include "src/controllers/list_weights.h"

namespace {

// Tests the position, rotation and scale list controllers: each test builds a list by class with
// NewList or with three named position entries with ThreeEntries, reaches its list interface with
// ListOf, edits it through that interface or through AssignController, and checks names, the
// weights parameter block, the messages a Watcher hears and the state after undo and redo. The
// sub-animatable indices run entries first, then the empty slot, then the weights block, so
// NumSubs() - 2 always names the slot that appends. When Watcher is given a list, it also records
// the entry count at each structure-change message, which shows whether the list was already whole
// when the message arrived. WeightOf and WeightsOf read the weight table as parameter 0 at time 0,
// one value per entry.
class Watcher : public ReferenceMaker {
public:
    explicit Watcher(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Watcher() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle h, PartID& part, RefMessage m,
                               BOOL) override {
        if (m == REFMSG_SUBANIM_STRUCTURE_CHANGED && list)
            countsSeen.push_back(list->GetListCount());
        log.push_back({m, part, h});
        return REF_SUCCEED;
    }
    struct Entry {
        RefMessage message;
        PartID part;
        RefTargetHandle sender;
    };
    ReferenceTarget* target = nullptr;
    IListControl* list = nullptr;
    std::vector<Entry> log;
    std::vector<int> countsSeen;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

struct ListKind {
    SClass_ID superClass;
    Class_ID id;
};

// One list class per value kind; ThreeEntries and several tests use the position list at index 0.
constexpr ListKind kKinds[] = {
    {SCLASS_CTRL_POSITION, POSITION_LIST_CLASS_ID},
    {SCLASS_CTRL_ROTATION, ROTATION_LIST_CLASS_ID},
    {SCLASS_CTRL_SCALE, SCALE_LIST_CLASS_ID},
};

Control* NewList(const ListKind& k) {
    return dynamic_cast<Control*>(
        static_cast<Animatable*>(host::CreateInstance(k.superClass, k.id)));
}

IListControl* ListOf(Animatable* a) {
    return dynamic_cast<IListControl*>(a->GetInterface(LIST_CONTROL_INTERFACE));
}

std::vector<std::wstring> Names(IListControl* l) {
    std::vector<std::wstring> names;
    for (int i = 0; i < l->GetListCount(); ++i)
        names.push_back(l->GetName(i).data());
    return names;
}

class ListControlTest : public ::testing::Test {
protected:
    void SetUp() override { host::ClearUndoBuffer(); }
    void TearDown() override { host::ClearUndoBuffer(); }

    // A position list with entries named a, b, c.
    Control* ThreeEntries() {
        Control* c = NewList(kKinds[0]);
        IListControl* l = ListOf(c);
        for (const wchar_t* name : {L"a", L"b", L"c"}) {
            // NumSubs() - 2 is the empty slot, so each assignment appends; the new entry is then
            // the last, at GetListCount() - 1, and gets its name there.
            c->AssignController(host::NewDefaultController(SCLASS_CTRL_POSITION), c->NumSubs() - 2);
            l->SetName(l->GetListCount() - 1, WStr(name));
        }
        return c;
    }
};

TEST_F(ListControlTest, EveryKindIsALeafListWithTheSlotAndTheWeightsLast) {
    for (const ListKind& k : kKinds) {
        Control* c = NewList(k);
        ASSERT_NE(c, nullptr);
        IListControl* l = ListOf(c);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(c->IsLeaf());
        EXPECT_TRUE(c->CanCopyAnim());
        const TrackedClass* row = host::FindTrackedClass(k.superClass, k.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->leaf, c->IsLeaf());
        EXPECT_EQ(l->GetListCount(), 0);
        // An empty list has two sub-animatables: the empty slot at 0 and the weights block at 1,
        // which is also its only parameter block.
        EXPECT_EQ(c->NumSubs(), 2);
        EXPECT_EQ(c->SubAnim(0), nullptr) << "the empty slot";
        ASSERT_NE(c->SubAnim(1), nullptr) << "the weights block";
        EXPECT_EQ(c->NumParamBlocks(), 1);
        EXPECT_EQ(c->SubAnim(1), c->GetParamBlock(0));
        EXPECT_EQ(c->GetParamBlock(0)->SuperClassID(), SCLASS_PARAMBLOCK2);
        EXPECT_EQ(c->SubAnimName(1, true), WStr(L"Weights"));
        Control* item = host::NewDefaultController(k.superClass);
        // Assigning to the empty slot appends, so the new controller becomes entry 0 and the slot
        // moves to index 1, where it is named "Available".
        ASSERT_TRUE(c->AssignController(item, 0)) << "the empty slot appends";
        EXPECT_EQ(l->GetListCount(), 1);
        EXPECT_EQ(l->GetSubCtrl(0), item);
        EXPECT_EQ(c->SubAnim(0), item);
        EXPECT_EQ(c->NumSubs(), 3);
        l->SetName(0, WStr(L"first"));
        EXPECT_EQ(c->SubAnimName(0, true), WStr(L"first"));
        EXPECT_EQ(c->SubAnimName(1, true), WStr(L"Available"));
        // The list accepts only controllers of its own superclass, so a float controller is
        // refused at the slot.
        EXPECT_FALSE(c->AssignController(host::NewDefaultController(SCLASS_CTRL_FLOAT), 1))
            << "only controllers of the list's kind";
        c->DeleteMe();
    }
}

TEST_F(ListControlTest, EachEditSendsItsMessage) {
    Control* c = ThreeEntries();
    IListControl* l = ListOf(c);
    Watcher w(c);
    struct Case {
        const char* edit;
        void (*run)(Control*, IListControl*);
        RefMessage message;
        PartID part;
    };
    // The edits run in order on the same list: a,b,c, then append (four entries), exchange entry
    // 0, delete entry 3 (a,b,c), cut 0 (b,c), paste at 2 (b,c,a), rename 1 (b,x,a), activate 2,
    // which gives the names checked afterwards.
    const Case cases[] = {
        {"append",
         [](Control* c, IListControl* l) {
             c->AssignController(host::NewDefaultController(SCLASS_CTRL_POSITION),
                                 c->NumSubs() - 2);
         },
         REFMSG_SUBANIM_STRUCTURE_CHANGED, PART_ALL},
        {"exchange",
         [](Control* c, IListControl*) {
             c->AssignController(host::NewDefaultController(SCLASS_CTRL_POSITION), 0);
         },
         REFMSG_SUBANIM_STRUCTURE_CHANGED, PART_ALL},
        {"delete", [](Control*, IListControl* l) { l->DeleteItem(3); },
         REFMSG_SUBANIM_STRUCTURE_CHANGED, PART_ALL},
        {"cut", [](Control*, IListControl* l) { l->CutItem(0); }, REFMSG_SUBANIM_STRUCTURE_CHANGED,
         PART_ALL},
        {"paste", [](Control*, IListControl* l) { l->PasteItem(2); },
         REFMSG_SUBANIM_STRUCTURE_CHANGED, PART_ALL},
        {"rename", [](Control*, IListControl* l) { l->SetName(1, WStr(L"x")); },
         REFMSG_NODE_NAMECHANGE, PART_ALL},
        {"activate", [](Control*, IListControl* l) { l->SetActive(2); }, REFMSG_CHANGE, 0},
    };
    for (const Case& k : cases) {
        // Cleared before each edit so that every edit must send exactly one message of its own
        // kind and part.
        w.log.clear();
        k.run(c, l);
        ASSERT_EQ(w.log.size(), 1u) << k.edit;
        EXPECT_EQ(w.log[0].message, k.message) << k.edit;
        EXPECT_EQ(w.log[0].part, k.part) << k.edit;
    }
    EXPECT_EQ(Names(l), (std::vector<std::wstring>{L"b", L"x", L"a"}));
    c->DeleteMe();
}

float WeightOf(IParamBlock2* w, int i) {
    float v = -1.0f;
    Interval valid = FOREVER;
    // Parameter 0 at time 0, table index i; the -1 start makes a failed read stand out from any
    // real weight.
    w->GetValue(0, 0, v, valid, i);
    return v;
}

std::vector<float> WeightsOf(IParamBlock2* w) {
    std::vector<float> all;
    for (int i = 0; i < w->Count(0); ++i)
        all.push_back(WeightOf(w, i));
    return all;
}

TEST_F(ListControlTest, TheWeightsAreAnAnimatableTableOfTheListsBlock) {
    Control* c = ThreeEntries();
    IParamBlock2* weights = c->GetParamBlock(0);
    ASSERT_NE(weights, nullptr);
    // Parameter 0 is a float table named "weight" and is animatable, with one track per entry, so
    // there are three sub-animatables for three entries.
    const ParamDef& def = weights->GetParamDef(0);
    EXPECT_EQ(std::wstring(def.int_name), L"weight");
    EXPECT_EQ(def.type, TYPE_FLOAT_TAB);
    EXPECT_TRUE(def.flags & P_ANIMATABLE);
    EXPECT_EQ(WeightsOf(weights), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(weights->NumSubs(), 3) << "one track per weight";
    EXPECT_EQ(weights->GetOwner(), c);

    Watcher w(weights);
    Watcher listWatcher(c);
    theHold.Begin();
    // Entry 1's weight is set to 0.5 inside a hold; the block sends one REFMSG_CHANGE and the list
    // also passes one message to its own watcher.
    weights->SetValue(0, 0, 0.5f, 1);
    theHold.Accept(L"weight");
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log[0].message, REFMSG_CHANGE);
    EXPECT_EQ(listWatcher.log.size(), 1u) << "the list's value changed with it";
    Point3 p(0, 4, 0);
    ListOf(c)->SetActive(1);
    // Entry 1 is made active and set to (0,4,0); with its weight at 0.5 the list reads back y = 4
    // × 0.5 = 2.
    c->SetValue(0, &p);
    Point3 read;
    Interval valid = FOREVER;
    c->GetValue(0, &read, valid);
    EXPECT_FLOAT_EQ(read.y, 2.0f) << "positions are weighted";
    // Only the weight change was in a hold, so undoing it brings all three weights back to 1.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(WeightsOf(weights), (std::vector<float>{1, 1, 1}));
    c->DeleteMe();
}

TEST_F(ListControlTest, TheWeightsFollowTheEntriesThroughUndoAndRedo) {
    Control* c = ThreeEntries();
    IListControl* l = ListOf(c);
    IParamBlock2* weights = c->GetParamBlock(0);
    // Weights start as 0.25, 1, 0.75; deleting entry 0 drops its weight as well, leaving 1, 0.75.
    weights->SetValue(0, 0, 0.25f, 0);
    weights->SetValue(0, 0, 0.75f, 2);
    Watcher w(c);
    theHold.Begin();
    l->DeleteItem(0);
    theHold.Accept(L"delete");
    EXPECT_EQ(WeightsOf(weights), (std::vector<float>{1, 0.75f}));
    theHold.Begin();
    // Appending adds weight 1 (1, 0.75, 1); cutting entry 2 and pasting it at 0 carries that 1 to
    // the front, giving 1, 1, 0.75.
    c->AssignController(host::NewDefaultController(SCLASS_CTRL_POSITION), c->NumSubs() - 2);
    l->CutItem(2);
    l->PasteItem(0);
    theHold.Accept(L"insert");
    EXPECT_EQ(WeightsOf(weights), (std::vector<float>{1, 1, 0.75f})) << "a new entry weighs 1";
    // The structure edits send no REFMSG_CHANGE from the list, only their structure messages.
    for (const auto& entry : w.log)
        EXPECT_NE(entry.message, REFMSG_CHANGE) << "structure edits send their own message";
    // Each undo restores both the entries and their weights: first back to 1, 0.75, then to 0.25,
    // 1, 0.75; redo repeats the delete.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(WeightsOf(weights), (std::vector<float>{1, 0.75f}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(WeightsOf(weights), (std::vector<float>{0.25f, 1, 0.75f}));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(WeightsOf(weights), (std::vector<float>{1, 0.75f}));
    c->DeleteMe();
}

TEST_F(ListControlTest, AnAnimatedWeightTakesItsControllersValue) {
    Control* c = ThreeEntries();
    IParamBlock2* weights = c->GetParamBlock(0);
    Control* curve = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    // A float controller takes over weight 1, so reading that weight gives the controller's value,
    // 0.5.
    ASSERT_TRUE(weights->AssignController(curve, 1));
    EXPECT_EQ(weights->GetController(0, 1), curve);
    float half = 0.5f;
    curve->SetValue(0, &half);
    EXPECT_FLOAT_EQ(WeightOf(weights, 1), 0.5f);
    // Deleting entry 0 moves weight 1, with its controller, to index 0.
    ListOf(c)->DeleteItem(0);
    EXPECT_EQ(weights->GetController(0, 0), curve) << "the track moves with its entry";
    c->DeleteMe();
}

// Lists of older files held a List_Weights object as reference 0: restoring it gives the list a
// block with those weights instead.
TEST_F(ListControlTest, TheWeightsObjectOfAnOlderFileBecomesTheBlock) {
    Control* c = ThreeEntries();
    host::ListWeights* legacy = host::NewListWeights();
    const std::uint64_t legacySerial = legacy->HostSerial();
    legacy->SetWeights({0.5f, 1.0f, 0.25f});
    // Putting a List_Weights object in reference 0 makes the list build a weights block with the
    // same values, and the block, not the old object, is then reference 0.
    c->ReplaceReference(0, legacy);
    IParamBlock2* weights = c->GetParamBlock(0);
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(c->GetReference(0), weights);
    EXPECT_EQ(WeightsOf(weights), (std::vector<float>{0.5f, 1.0f, 0.25f}));
    EXPECT_EQ(weights->GetOwner(), c);
    // The list may already have released the old object, so it is deleted here only if the serial
    // check finds it still alive.
    if (host::IsLive(legacy, legacySerial)) legacy->DeleteMe();
    c->DeleteMe();
}

TEST_F(ListControlTest, StructureEditsAreUndoneAndRedoneWithTheirMessages) {
    Control* c = ThreeEntries();
    IListControl* l = ListOf(c);
    Control* b = l->GetSubCtrl(1);
    const std::uint64_t bSerial = b->HostSerial();
    // Entry c is active at index 2 before the edits; the active index must follow c as entries
    // move.
    l->SetActive(2);
    Watcher w(c);
    w.list = l;

    theHold.Begin();
    // Delete b gives a,c with c at 1; cut a gives c with c at 0; paste a at 1 gives c,a with c
    // still at 0.
    l->DeleteItem(1);
    theHold.Accept(L"delete");
    theHold.Begin();
    l->CutItem(0);
    theHold.Accept(L"cut");
    theHold.Begin();
    l->PasteItem(1);
    theHold.Accept(L"paste");
    EXPECT_EQ(Names(l), (std::vector<std::wstring>{L"c", L"a"}));
    EXPECT_EQ(l->GetActive(), 0) << "the active entry follows its controller";
    // The deleted controller b is kept alive by the undo record rather than destroyed.
    EXPECT_TRUE(host::IsLive(b, bSerial)) << "kept for undo";

    w.countsSeen.clear();
    // Undoing paste, cut and delete leaves 1, 2 and 3 entries; the counts seen at each structure
    // message match the list after that step, so the message comes once the list is restored.
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(Names(l), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(l->GetSubCtrl(1), b);
    EXPECT_EQ(l->GetActive(), 2);
    EXPECT_EQ(w.countsSeen, (std::vector<int>{1, 2, 3})) << "258 once the list is whole again";

    ASSERT_TRUE(host::Redo());
    ASSERT_TRUE(host::Redo());
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(Names(l), (std::vector<std::wstring>{L"c", L"a"}));

    // A rename in its own hold; undoing it restores "c" and its last message is the name-change
    // message.
    theHold.Begin();
    l->SetName(0, WStr(L"renamed"));
    theHold.Accept(L"rename");
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(l->GetName(0), WStr(L"c"));
    EXPECT_EQ(w.log.back().message, REFMSG_NODE_NAMECHANGE);
    c->DeleteMe();
}

TEST_F(ListControlTest, AnUnnamedEntryShowsItsControllersClassName) {
    Control* c = NewList(kKinds[0]);
    c->AssignController(host::NewDefaultController(SCLASS_CTRL_POSITION), 0);
    WStr cls;
    // An entry with no name set shows its controller's class name, which is not null.
    ListOf(c)->GetSubCtrl(0)->GetClassName(cls, true);
    EXPECT_EQ(ListOf(c)->GetName(0), cls);
    EXPECT_FALSE(cls.isNull());
    c->DeleteMe();
}

TEST_F(ListControlTest, ACloneCopiesEntriesNamesAndTheActiveOne) {
    Control* c = ThreeEntries();
    ListOf(c)->SetActive(1);
    RemapDir* remap = host::NewRemapDir();
    // The remap directory clones the list; it is released with DeleteThis once the clone exists.
    auto* copy = static_cast<Control*>(remap->CloneRef(c));
    remap->DeleteThis();
    IListControl* l = ListOf(copy);
    EXPECT_EQ(Names(l), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(l->GetActive(), 1);
    // The clone's entries are new controllers and its weights block is its own, owned by the
    // clone, while names and the active index are copied.
    EXPECT_NE(l->GetSubCtrl(0), ListOf(c)->GetSubCtrl(0));
    EXPECT_NE(copy->GetParamBlock(0), c->GetParamBlock(0)) << "a block of its own";
    EXPECT_EQ(copy->GetParamBlock(0)->GetOwner(), copy);
    copy->DeleteMe();
    c->DeleteMe();
}

} // namespace
