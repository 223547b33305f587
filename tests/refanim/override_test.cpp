// Path resolution and the base override across a reload, on small fixtures: a node with a PRS
// controller, an owner of a second-generation block with a table, a derived object with two
// modifiers, a material with a custom attribute; and the reference transfers they use.

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "fixture.h"
#include "refanim/pathview.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/iparamb.h"
#include "sdk/mtl.h"
#include "sdk/standardclasses.h"
#include "support/message_listener.h"
#include "testanims.h"

namespace refanimtest {
namespace {

using Watcher = testsupport::MessageListener;

Control* PositionOf(INode* node) {
    return node->GetTMController()->GetPositionController();
}

void SetPosition(Control* c, float x) {
    Point3 p(x, 0, 0);
    c->SetValue(0, &p);
}

float XOf(Control* c) {
    Point3 p;
    Interval valid = FOREVER;
    c->GetValue(0, &p, valid);
    return p.x;
}

// Overrides run while a load merges the referenced file anew (operation state 1), when the
// owners do not rebuild their snapshots on every structure message.
class OverrideTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        SetOperationState(OpLoad);
    }
    void TearDown() override {
        SetLocDepTransferFlag(0);
        host::ClearUndoBuffer();
        SceneTest::TearDown();
    }
    // The referenced node as first merged and as merged again after a reload.
    INode* Merged(const wchar_t* name) {
        return ip->CreateObjectNode(host::NewDummyObject(), name);
    }
    // An owner of the old node with one record for the position controller.
    RefAnim* PositionRecord(INode* oldNode, BYTE state) {
        RefAnim* r = NewRecord({L"TM", L"Position"}, {3, 1}, state);
        r->SetAnim(PositionOf(oldNode));
        owner = new TestOwner(oldNode);
        owner->Add(r);
        return r;
    }
    TestOwner* owner = nullptr;
};

TEST_F(OverrideTest, APathResolvesByNamesWithNumbersAsHints) {
    INode* node = Merged(L"n");
    RefAnim* r = PositionRecord(node, 0);
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tab = -1;
    Tab<int> numbers;
    ASSERT_TRUE(r->GetAnimByPath(node, &found, &parent, &index, &tab, &numbers));
    EXPECT_EQ(found, PositionOf(node));
    EXPECT_EQ(parent, node->GetTMController());
    EXPECT_EQ(index, 1);
    EXPECT_EQ(tab, -1);
    EXPECT_EQ(r->GetLastOperation(), 119);

    // Wrong numbers are hints only: the names find the levels, the record's numbers stay.
    r->SetPathByNumber(Numbers({6, 3}), FALSE);
    ASSERT_TRUE(r->GetAnimByPath(node, &found, &parent, &index, &tab, &numbers));
    EXPECT_EQ(found, PositionOf(node));
    EXPECT_EQ((std::vector<int>{numbers[0], numbers[1]}), (std::vector<int>{3, 1}));
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{6, 3}));

    // A missing last level names where it belongs; a missing upper level does not.
    r->SetPath(Names({L"TM", L"Wobble"}));
    EXPECT_FALSE(r->GetAnimByPath(node, &found, &parent, &index, &tab, &numbers));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(parent, node->GetTMController());
    EXPECT_EQ(index, -1);
    r->SetPath(Names({L"XX", L"Position"}));
    EXPECT_FALSE(r->GetAnimByPath(node, &found, &parent, &index, &tab, &numbers));
    EXPECT_EQ(parent, nullptr);

    // An existing empty slot resolves; a path through one does not.
    r->SetPath(Names({L"Vis"}));
    r->SetPathByNumber(Numbers({1}), FALSE);
    EXPECT_TRUE(r->GetAnimByPath(node, &found, &parent, &index, &tab, &numbers));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(parent, node);
    r->SetPath(Names({L"Vis", L"X"}));
    r->SetPathByNumber(Numbers({1, 1}), FALSE);
    EXPECT_FALSE(r->GetAnimByPath(node, &found, &parent, &index, &tab, &numbers));
    EXPECT_EQ(parent, nullptr);

    // Empty paths and paths of different lengths never resolve.
    r->SetPathSize(0);
    EXPECT_FALSE(r->GetAnimByPath(node, &found, &parent, &index, &tab, &numbers));
    r->SetPath(Names({L"TM"}));
    EXPECT_FALSE(r->GetAnimByPath(node, &found, &parent, &index, &tab, &numbers));
}

TEST_F(OverrideTest, TwoRecordsOfOneOwnerNeverResolveToTheSameAnimatable) {
    INode* node = Merged(L"n");
    RefAnim* first = PositionRecord(node, 0);
    RefAnim* second = NewRecord({L"TM", L"Position"}, {3, 1});
    owner->Add(second);
    Animatable* found = nullptr;
    EXPECT_FALSE(second->GetAnimByPath(node, &found, nullptr, nullptr, nullptr, nullptr))
        << "the first record tracks it through the same numbers";
    EXPECT_EQ(found, PositionOf(node));
    EXPECT_TRUE(second->IsPathDuplicate(PositionOf(node), Numbers({3, 1})));
    EXPECT_FALSE(second->IsPathDuplicate(PositionOf(node), Numbers({3})));

    // A record of another owner is no duplicate.
    auto* other = new TestOwner(node);
    RefAnim* third = NewRecord({L"TM", L"Position"}, {3, 1});
    other->Add(third);
    EXPECT_TRUE(third->GetAnimByPath(node, &found, nullptr, nullptr, nullptr, nullptr));
    (void)first;
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, other);
    ip->CreateObjectNode(holder, L"h");
}

TEST_F(OverrideTest, ARecordWithoutOverridesFollowsTheReloadedAnimatable) {
    INode* oldNode = Merged(L"old");
    RefAnim* r = PositionRecord(oldNode, 0);
    INode* newNode = Merged(L"new");
    r->Override(newNode);
    EXPECT_EQ(r->GetAnim(), PositionOf(newNode));
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{3, 1}));
    EXPECT_EQ(r->GetLastOperation(), 120);

    // Already the reloaded one: only the numbers are taken.
    r->SetPathByNumber(Numbers({9, 9}), FALSE);
    r->Override(newNode);
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{3, 1}));
    EXPECT_EQ(r->GetLastOperation(), 119);

    // A path that does not resolve leaves the record alone.
    r->SetPath(Names({L"TM", L"Gone"}));
    r->Override(oldNode);
    EXPECT_EQ(r->GetAnim(), PositionOf(newNode));
}

TEST_F(OverrideTest, AModifiedRecordMovesTheReloadedDependentsOntoItsOwnController) {
    INode* oldNode = Merged(L"old");
    SetPosition(PositionOf(oldNode), 5.0f);
    Control* edited = PositionOf(oldNode);
    RefAnim* r = PositionRecord(oldNode, REFANIM_MODIFIED);
    INode* newNode = Merged(L"new");
    r->Override(newNode);
    EXPECT_EQ(PositionOf(newNode), edited) << "the edited controller takes the reloaded place";
    EXPECT_EQ(XOf(PositionOf(newNode)), 5.0f);
    EXPECT_EQ(r->GetAnim(), edited);
    EXPECT_EQ(r->GetLastOperation(), 120);
}

TEST_F(OverrideTest, AReplacedRecordPutsItsControllerBack) {
    INode* oldNode = Merged(L"old");
    Control* own = host::NewDefaultController(SCLASS_CTRL_POSITION);
    SetPosition(own, 7.0f);
    ASSERT_TRUE(oldNode->GetTMController()->SetPositionController(own));
    RefAnim* r = PositionRecord(oldNode, REFANIM_REPLACED);
    INode* newNode = Merged(L"new");
    Watcher watcher(newNode->GetTMController());
    r->Override(newNode);
    EXPECT_EQ(PositionOf(newNode), own);
    EXPECT_EQ(watcher.Messages(),
              (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}))
        << "through the controller the PRS passes its notifications on";
}

// A Multi/Sub material keeps its sub-materials in its block, which no controller query covers:
// how a record of one of its slots puts its own material back after a reload.
struct SlotCase {
    const char* what;
    BYTE state;
    bool ownOfAnotherClass; // the record's material is not of the reloaded one's class
    bool reloadedInBoth;    // the reloaded Multi/Sub holds its material in slots 1 and 2
    bool putBack;
};

const SlotCase kSlotCases[] = {
    {"modified_of_the_same_class", REFANIM_MODIFIED, false, false, true},
    {"replaced_by_another_class", REFANIM_REPLACED, true, false, true},
    {"replaced_where_one_material_fills_two_slots", REFANIM_REPLACED, true, true, true},
    {"modified_of_another_class", REFANIM_MODIFIED, true, false, false},
};

class MultiSubSlotOverride : public OverrideTest, public ::testing::WithParamInterface<SlotCase> {
protected:
    static Mtl* NewMtl(const Class_ID& id, const wchar_t* name) {
        auto* m = static_cast<Mtl*>(New(SCLASS_MATERIAL, id));
        m->SetName(name);
        return m;
    }
};

TEST_P(MultiSubSlotOverride, TheRecordsMaterialTakesItsSlot) {
    const Class_ID multiID(0x200, 0);
    const Class_ID xrefID(0x272c0d4b, 0x432a414b);
    Mtl* oldMulti = NewMtl(multiID, L"Skin");
    Mtl* own = NewMtl(GetParam().ownOfAnotherClass ? STANDARD_MATERIAL_CLASS_ID : xrefID, L"Own");
    oldMulti->SetSubMtl(1, own);
    RefAnim* r = NewRecord({L"(2)"}, {2}, GetParam().state);
    r->SetAnim(own);
    owner = new TestOwner(oldMulti);
    owner->Add(r);

    Mtl* newMulti = NewMtl(multiID, L"Skin");
    Mtl* reloaded = NewMtl(xrefID, L"Reloaded");
    newMulti->SetSubMtl(1, reloaded);
    if (GetParam().reloadedInBoth) newMulti->SetSubMtl(0, reloaded);
    INode* user = ip->CreateObjectNode(host::NewDummyObject(), L"user");
    user->SetMtl(newMulti);
    r->Override(newMulti);
    auto nameIn = [&](int slot) {
        Mtl* m = newMulti->GetSubMtl(slot);
        return m ? m->GetName() : WStr();
    };
    EXPECT_EQ(nameIn(1), WStr(GetParam().putBack ? L"Own" : L"Reloaded"));
    if (GetParam().reloadedInBoth) {
        EXPECT_EQ(nameIn(0), WStr(L"Reloaded")) << "the other slot keeps its material";
    }
    EXPECT_EQ(r->GetLastOperation(), GetParam().putBack ? 120 : 123);
    EXPECT_EQ(r->GetAnim(), own);
    EXPECT_EQ(newMulti->NumSubMtls(), 10) << "the other slots stay";
}

INSTANTIATE_TEST_SUITE_P(States, MultiSubSlotOverride, ::testing::ValuesIn(kSlotCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(OverrideTest, AReplacedRecordWithoutAnimatableDeletesWhereTheParentAllows) {
    INode* oldNode = Merged(L"old");
    RefAnim* r = NewRecord({L"Vis"}, {1}, REFANIM_REPLACED);
    owner = new TestOwner(oldNode);
    owner->Add(r);
    INode* newNode = Merged(L"new");
    newNode->SetVisController(host::NewDefaultController(SCLASS_CTRL_FLOAT));
    r->Override(newNode);
    EXPECT_EQ(newNode->GetVisController(), nullptr);
    EXPECT_EQ(r->GetLastOperation(), 120);

    // A parent that refuses the deletion keeps it; the record's numbers stay.
    TestAnim parent(SCLASS_REFMAKER, Class_ID(0x7e57, 30));
    parent.Slots(1);
    parent.Hold(0, host::NewDefaultController(SCLASS_CTRL_FLOAT));
    parent.canDelete = FALSE;
    RefAnim* other = NewRecord({L"Sub 0"}, {7}, REFANIM_REPLACED);
    owner->Add(other);
    other->Override(&parent);
    EXPECT_NE(parent.SubAnim(0), nullptr);
    EXPECT_EQ(NumbersOf(other), std::vector<int>{7});
    EXPECT_EQ(other->GetLastOperation(), 123);
    parent.Slots(0);
}

TEST_F(OverrideTest, ForceWidensTheOverrideToControllersWithSubControllers) {
    auto makeLayers = [] {
        return static_cast<Control*>(static_cast<Animatable*>(
            host::CreateInstance(SCLASS_CTRL_MATRIX3, Class_ID(0x18d026a1, 0x347d1cf3))));
    };
    INode* oldNode = Merged(L"old");
    Control* own = makeLayers();
    oldNode->SetTMController(own);
    RefAnim* r = NewRecord({L"TM"}, {3}, REFANIM_MODIFIED);
    r->SetAnim(own);
    owner = new TestOwner(oldNode);
    owner->Add(r);

    INode* newNode = Merged(L"new");
    Control* reloaded = makeLayers();
    newNode->SetTMController(reloaded);
    r->SetPathByNumber(Numbers({8}), FALSE);
    r->Override(newNode);
    EXPECT_EQ(newNode->GetTMController(), reloaded) << "left alone without Force";
    EXPECT_EQ(NumbersOf(r), std::vector<int>{8});

    r->SetForceOverride(1);
    r->Override(newNode);
    EXPECT_EQ(newNode->GetTMController(), own) << "taken over like a leaf";
    EXPECT_EQ(NumbersOf(r), std::vector<int>{3});
}

TEST_F(OverrideTest, AModifiedRecordUnderAListControllerRenamesItsEntry) {
    auto* list = new TestListControl();
    list->Slots(2);
    list->names = {L"first", L"second"};
    Control* own = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* reloaded = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    list->Hold(1, reloaded);
    RefAnim* r = NewRecord({L"second"}, {2}, REFANIM_MODIFIED);
    r->SetAnim(own);
    owner = new TestOwner(list);
    owner->Add(r);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, owner);
    ip->CreateObjectNode(holder, L"h");

    r->Override(list);
    EXPECT_EQ(list->SubAnim(1), own);
    ASSERT_EQ(list->renamed.size(), 1u);
    EXPECT_EQ(list->renamed[0], (std::pair<int, std::wstring>{1, L"second"}));
}

// The file gave the track the user keyed a controller of another kind (a position list): the
// user's controller takes the list's place, as a track the user changed keeps the user's whole
// controller. Where the parent would not hand the list over, the keys wait and the listener
// names the track.
TEST_F(OverrideTest, AModifiedTrackKeepsItsControllerWhenTheFileChangesItsKind) {
    INode* oldNode = Merged(L"old");
    SetPosition(PositionOf(oldNode), 5.0f);
    Control* edited = PositionOf(oldNode);
    RefAnim* r = PositionRecord(oldNode, REFANIM_MODIFIED);
    INode* newNode = Merged(L"new");
    auto* list = static_cast<Control*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_CTRL_POSITION, Class_ID(0x4B4B1002, 0))));
    ASSERT_TRUE(newNode->GetTMController()->SetPositionController(list));
    ::testing::internal::CaptureStdout();
    r->Override(newNode);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "kept: nothing to say";
    EXPECT_EQ(PositionOf(newNode), edited) << "the user's controller in the list's place";
    EXPECT_EQ(XOf(PositionOf(newNode)), 5.0f);
    EXPECT_EQ(r->GetAnim(), edited);
    EXPECT_EQ(r->GetLastOperation(), 120);

    auto* parent = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 32));
    parent->Slots(1);
    parent->mayTransfer = FALSE;
    auto* other = static_cast<Control*>(static_cast<Animatable*>(
        host::CreateInstance(SCLASS_CTRL_POSITION, Class_ID(0x4B4B1002, 0))));
    parent->Hold(0, other);
    RefAnim* held = NewRecord({L"Sub 0"}, {1}, REFANIM_MODIFIED);
    held->SetAnim(edited);
    owner->Add(held);
    ::testing::internal::CaptureStdout();
    held->Override(parent);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(
                  "cannot keep the local animation of the track Sub 0 on -: the file gave the "
                  "track a controller of another kind"),
              std::string::npos);
    EXPECT_EQ(parent->SubAnim(0), other) << "the parent keeps the file's list";
    EXPECT_EQ(held->GetAnim(), edited) << "the record keeps the user's keys";
}

TEST_F(OverrideTest, TheGenericStepCopiesValuesIntoAControllerThatCannotMove) {
    auto* parent = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 31));
    parent->Slots(1);
    parent->mayTransfer = FALSE;
    Control* reloaded = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    parent->Hold(0, reloaded);
    Control* own = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    float v = 3.5f;
    own->SetValue(0, &v);
    RefAnim* r = NewRecord({L"Sub 0"}, {1}, REFANIM_MODIFIED);
    r->SetAnim(own);
    owner = new TestOwner(parent);
    owner->Add(r);
    auto* holder = new RefHolder(1);
    holder->ReplaceReference(0, owner);
    ip->CreateObjectNode(holder, L"h");

    r->Override(parent);
    EXPECT_EQ(parent->SubAnim(0), reloaded) << "the parent keeps its controller";
    float read = 0.0f;
    Interval valid = FOREVER;
    reloaded->GetValue(0, &read, valid);
    EXPECT_EQ(read, 3.5f) << "with the record's values";
    EXPECT_EQ(r->GetAnim(), reloaded);
    EXPECT_EQ(r->GetLastOperation(), 120);
    EXPECT_TRUE(r->IsSameKindAs(reloaded, parent));
    EXPECT_FALSE(r->IsSameKindAs(parent, nullptr)) << "not a controller";
}

class BlockOverrideTest : public OverrideTest {
protected:
    void SetUp() override {
        OverrideTest::SetUp();
        oldHolder = new BlockHolder();
        newHolder = new BlockHolder();
        owner = new TestOwner(oldHolder);
        auto* keep = new RefHolder(2);
        keep->ReplaceReference(0, owner);
        keep->ReplaceReference(1, newHolder);
        ip->CreateObjectNode(keep, L"keep");
    }
    int PathIndex(ParamID id) { return newHolder->block->IDtoIndex(id) + 1; }
    RefAnim* Record(std::initializer_list<const wchar_t*> names, std::initializer_list<int> numbers,
                    BYTE state, Animatable* anim) {
        RefAnim* r = NewRecord(names, numbers, state);
        r->SetAnim(anim);
        owner->Add(r);
        return r;
    }
    BlockHolder* oldHolder = nullptr;
    BlockHolder* newHolder = nullptr;
};

TEST_F(BlockOverrideTest, AReplacedControllerGoesBackIntoItsParameter) {
    Control* own = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* r =
        Record({L"holderParams", L"amount"}, {2, PathIndex(kAmount)}, REFANIM_REPLACED, own);
    r->Override(newHolder);
    EXPECT_EQ(newHolder->block->GetController(kAmount), own);
    EXPECT_EQ(r->GetLastOperation(), 120);

    // A colour needs a point3 controller: nothing changes and the step stays the block's.
    RefAnim* colour = Record({L"holderParams", L"color"}, {2, PathIndex(kColor)}, REFANIM_REPLACED,
                             host::NewDefaultController(SCLASS_CTRL_FLOAT));
    colour->Override(newHolder);
    EXPECT_EQ(newHolder->block->GetController(kColor), nullptr);
    EXPECT_EQ(colour->GetLastOperation(), 122);
}

TEST_F(BlockOverrideTest, AModifiedControllerTakesAnEmptyScalarParameter) {
    Control* own = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* r =
        Record({L"holderParams", L"amount"}, {2, PathIndex(kAmount)}, REFANIM_MODIFIED, own);
    r->Override(newHolder);
    EXPECT_EQ(newHolder->block->GetController(kAmount), own);

    // A reloaded controller of the same class hands its dependents over instead.
    Control* reloaded = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    BlockHolder third;
    third.block->SetController(kAmount, 0, reloaded, FALSE);
    r->Override(&third);
    EXPECT_EQ(third.block->GetController(kAmount), own);
}

TEST_F(BlockOverrideTest, ReadOnlyParametersNeedForce) {
    Control* own = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* r =
        Record({L"holderParams", L"locked"}, {2, PathIndex(kLocked)}, REFANIM_REPLACED, own);
    r->Override(newHolder);
    EXPECT_EQ(newHolder->block->GetController(kLocked), nullptr);
    r->SetForceOverride(1);
    r->Override(newHolder);
    EXPECT_EQ(newHolder->block->GetController(kLocked), own);
}

TEST_F(BlockOverrideTest, ItemsOfTablesAreOverriddenByTheirIndex) {
    Control* own = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* item = Record({L"holderParams", L"floats", L"TabItem"}, {2, PathIndex(kFloats), 1},
                           REFANIM_REPLACED, own);
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tab = -1;
    EXPECT_TRUE(item->GetAnimByPath(newHolder, &found, &parent, &index, &tab, nullptr));
    EXPECT_EQ(parent, newHolder->block);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(tab, PathIndex(kFloats) - 1) << "the table parameter's index";
    item->Override(newHolder);
    EXPECT_EQ(newHolder->block->GetController(kFloats, 1), own);
    EXPECT_EQ(newHolder->block->GetController(kFloats, 0), nullptr);

    // A material item takes the record's material.
    auto* mtl =
        static_cast<Mtl*>(host::CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
    RefAnim* mtlItem = Record({L"holderParams", L"materials", L"TabItem"},
                              {2, PathIndex(kMaterials), 0}, REFANIM_REPLACED, mtl);
    mtlItem->Override(newHolder);
    EXPECT_EQ(newHolder->block->GetMtl(kMaterials, 0, 0), mtl);

    // An item past the table's end does not resolve.
    RefAnim* past = Record({L"holderParams", L"floats", L"TabItem"}, {2, PathIndex(kFloats), 5},
                           REFANIM_REPLACED, host::NewDefaultController(SCLASS_CTRL_FLOAT));
    EXPECT_FALSE(past->GetAnimByPath(newHolder, &found, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(BlockOverrideTest, AMovedTableParameterIsFoundByItsName) {
    Control* own = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* item =
        Record({L"holderParams", L"floats", L"TabItem"}, {2, 1, 1}, REFANIM_REPLACED, own);
    Tab<int> numbers;
    Animatable* found = nullptr;
    newHolder->block->SetController(kFloats, 1, host::NewDefaultController(SCLASS_CTRL_FLOAT));
    ASSERT_TRUE(item->GetAnimByPath(newHolder, &found, nullptr, nullptr, nullptr, &numbers));
    EXPECT_EQ(found, newHolder->block->GetController(kFloats, 1));
    EXPECT_EQ(numbers[1], PathIndex(kFloats));
}

// Local data a derived object keeps for one modifier.
class TestModData : public LocalModData {
public:
    LocalModData* Clone() override { return new TestModData(); }
};

class StackOverrideTest : public OverrideTest {
protected:
    // A node whose stack is [top over bottom] on a dummy.
    INode* Stacked(const wchar_t* name, Modifier* top, Modifier* bottom) {
        IDerivedObject* dobj = CreateDerivedObject(host::NewDummyObject());
        dobj->AddModifier(bottom, nullptr, 0);
        dobj->AddModifier(top, nullptr, 0);
        return ip->CreateObjectNode(dobj, name);
    }
    static Modifier* Bend(const wchar_t* name) {
        auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID));
        mod->SetName(name);
        return mod;
    }
    static IDerivedObject* StackOf(INode* node) {
        return static_cast<IDerivedObject*>(node->GetObjectRef());
    }
};

TEST_F(StackOverrideTest, TheModifierContextOfATrackedModifier) {
    Modifier* bottom = Bend(L"B");
    INode* node = Stacked(L"n", Bend(L"T"), bottom);
    RefAnim* r = NewRecord({L"Mods", L"B"}, {2, 1});
    r->SetAnim(bottom);
    owner = new TestOwner(node);
    owner->Add(r);
    ModContext* mc = StackOf(node)->GetModContext(1);
    ASSERT_NE(mc, nullptr);
    EXPECT_EQ(r->GetModContext(node), mc);

    ModContext* out = reinterpret_cast<ModContext*>(1);
    EXPECT_EQ(r->CreateDerivedObjectWithMod(node, &out), nullptr) << "no local data";
    EXPECT_EQ(out, mc);
    IDerivedObject* holder = r->CreateDerivedObjectFor(node);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetModifier(0), bottom);
    EXPECT_NE(holder->GetModContext(0), mc) << "a copy of the context";
    EXPECT_EQ(holder->GetObjRef()->ClassID(), Class_ID(0x8663dfa5, 0x3f273888));
    holder->MaybeAutoDelete();

    mc->localData = new TestModData();
    holder = r->CreateDerivedObjectWithMod(node, &out);
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->GetModContext(0)->localData, nullptr);
    holder->MaybeAutoDelete();

    RefAnim* untracked = NewRecord({L"Mods", L"B"}, {2, 1});
    owner->Add(untracked);
    EXPECT_EQ(untracked->GetModContext(node), nullptr);
    EXPECT_EQ(untracked->CreateDerivedObjectFor(node), nullptr);
}

TEST_F(StackOverrideTest, AModifiedModifierTakesItsReloadedPlace) {
    Modifier* own = Bend(L"B");
    INode* oldNode = Stacked(L"old", Bend(L"T"), own);
    RefAnim* r = NewRecord({L"Mods", L"B"}, {2, 9}, REFANIM_MODIFIED);
    r->SetAnim(own);
    owner = new TestOwner(oldNode);
    owner->Add(r);
    ModContext stored;

    Modifier* reloadedTop = Bend(L"T");
    INode* newNode = Stacked(L"new", reloadedTop, Bend(L"B"));
    r->ApplyModContext(newNode, nullptr, &stored);
    IDerivedObject* stack = StackOf(newNode);
    ASSERT_EQ(stack->NumModifiers(), 2);
    EXPECT_EQ(stack->GetModifier(0), reloadedTop);
    EXPECT_EQ(stack->GetModifier(1), own) << "at the bottom, where the reloaded one was";
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{2, 1}));

    // Tracking it already: only the numbers.
    r->SetPathByNumber(Numbers({2, 4}), FALSE);
    r->ApplyModContext(newNode, nullptr, nullptr);
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{2, 1}));

    // Without the Modified bit nothing moves.
    Modifier* other = Bend(L"B");
    INode* third = Stacked(L"third", Bend(L"T"), other);
    r->SetOverriddenState(0);
    r->ApplyModContext(third, nullptr, nullptr);
    EXPECT_EQ(StackOf(third)->GetModifier(1), other);
}

TEST_F(StackOverrideTest, AForcedReplacementTakesTheSlotOfItsOwnModifierInAStackOfTwo) {
    // The override addresses the parent's sub-animatable "path index - 1": in a stack of two
    // that must be the modifier the path names, not its neighbour.
    INode* oldNode = Stacked(L"old", Bend(L"T"), Bend(L"B"));
    Modifier* own = Bend(L"B");
    RefAnim* r = NewRecord({L"Mods", L"B"}, {2, 1}, REFANIM_REPLACED);
    r->SetForceOverride(1);
    r->SetAnim(own);
    owner = new TestOwner(oldNode);
    owner->Add(r);

    Modifier* reloadedTop = Bend(L"T");
    INode* newNode = Stacked(L"new", reloadedTop, Bend(L"B"));
    r->Override(newNode);
    IDerivedObject* stack = StackOf(newNode);
    ASSERT_EQ(stack->NumModifiers(), 2);
    EXPECT_EQ(stack->GetModifier(0), reloadedTop) << "the upper modifier stays";
    EXPECT_EQ(stack->GetModifier(1), own) << "the record's own modifier is the lower one";
    EXPECT_EQ(NumbersOf(r), (std::vector<int>{2, 1}));

    // The same for the upper one.
    Modifier* ownTop = Bend(L"T");
    RefAnim* upper = NewRecord({L"Mods", L"T"}, {2, 2}, REFANIM_REPLACED);
    upper->SetForceOverride(1);
    upper->SetAnim(ownTop);
    owner->Add(upper);
    upper->Override(newNode);
    EXPECT_EQ(stack->GetModifier(0), ownTop);
    EXPECT_EQ(stack->GetModifier(1), own);
}

TEST_F(OverrideTest, AMaterialsCustomAttributesAreTransferredWithIt) {
    auto makeMtl = [] {
        return static_cast<Mtl*>(host::CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID));
    };
    auto makeAttrib = [] {
        return static_cast<CustAttrib*>(
            host::CreateInstance(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID));
    };
    Mtl* oldMtl = makeMtl();
    Mtl* newMtl = makeMtl();
    CustAttrib* kept = makeAttrib();
    host::AppendCustAttrib(oldMtl, kept);
    host::AppendCustAttrib(newMtl, makeAttrib());
    host::AppendCustAttrib(newMtl, makeAttrib());
    INode* user = ip->CreateObjectNode(host::NewDummyObject(), L"user");
    user->SetMtl(newMtl);

    // The record of the attribute resolves through the container level.
    RefAnim* r = NewRecord({L"CAC", kept->GetName(true)}, {0, 1});
    Animatable* found = nullptr;
    ASSERT_TRUE(r->ResolvePath(oldMtl, r->GetPath(), r->GetPathByNumber(), &found, nullptr, nullptr,
                               nullptr, nullptr));
    EXPECT_EQ(found, kept);

    r->TransferWithCustAttribs(newMtl, oldMtl);
    ASSERT_EQ(oldMtl->GetCustAttribContainer()->GetNumCustAttribs(), 2)
        << "the new one's attributes replace the old one's";
    EXPECT_NE(oldMtl->GetCustAttribContainer()->GetCustAttrib(0), kept);
    EXPECT_EQ(user->GetMtl(), oldMtl) << "and its dependents moved";
    r->MaybeAutoDelete();
}

TEST_F(OverrideTest, ALocDepRecordMovesOutsideReferencesOntoTheReloadedAnimatable) {
    INode* oldNode = Merged(L"old");
    Control* old = PositionOf(oldNode);
    RefAnim* r = PositionRecord(oldNode, REFANIM_LOCDEP);
    TestAnim outside(SCLASS_REFMAKER, Class_ID(0x7e57, 32));
    outside.Slots(1);
    outside.Hold(0, old);
    // A twin that keeps its own modified controller keeps the old one.
    RefAnim* twin = NewRecord({L"TM", L"Position"}, {3, 1}, REFANIM_MODIFIED);
    twin->SetAnim(old);
    auto* twinOwner = new TestOwner(oldNode);
    twinOwner->Add(twin);
    auto* keep = new RefHolder(1);
    keep->ReplaceReference(0, twinOwner);
    ip->CreateObjectNode(keep, L"keep");

    INode* newNode = Merged(L"new");
    r->Override(newNode);
    EXPECT_EQ(outside.GetReference(0), PositionOf(newNode));
    EXPECT_EQ(r->GetAnim(), PositionOf(newNode));
    EXPECT_EQ(twin->GetAnim(), old);
    EXPECT_EQ(GetLocDepTransferFlag(), 0);
    EXPECT_EQ(r->GetLastOperation(), 120);

    // OverrideLocDep alone records its step; a different class moves nothing.
    Control* third = host::NewDefaultController(SCLASS_CTRL_POSITION);
    r->OverrideLocDep(third);
    EXPECT_EQ(r->GetLastOperation(), 118);
    EXPECT_EQ(outside.GetReference(0), third);
    r->OverrideLocDep(host::NewDefaultController(SCLASS_CTRL_FLOAT));
    EXPECT_EQ(r->GetLastOperation(), 118);
    outside.Slots(0);
}

TEST_F(OverrideTest, TransferRefsMovesSubAnimatablesFirstAndSparesTheExcluded) {
    auto* oldParent = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 33));
    auto* newParent = new TestAnim(SCLASS_REFMAKER, Class_ID(0x7e57, 33));
    oldParent->Slots(1);
    newParent->Slots(1);
    Control* oldSub = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* newSub = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    oldParent->Hold(0, oldSub);
    newParent->Hold(0, newSub);
    TestAnim subUser(SCLASS_REFMAKER, Class_ID(0x7e57, 34));
    subUser.Slots(1);
    subUser.Hold(0, oldSub);
    TestAnim first(SCLASS_REFMAKER, Class_ID(0x7e57, 35));
    TestAnim spared(SCLASS_REFMAKER, Class_ID(0x7e57, 36));
    first.Slots(1);
    first.Hold(0, oldParent);
    spared.Slots(1);
    spared.Hold(0, oldParent);
    Watcher watcher(newParent);

    auto* r = new RefAnim();
    r->TransferRefs(oldParent, newParent, &spared);
    EXPECT_EQ(subUser.GetReference(0), newSub) << "the matching sub-animatable's users";
    EXPECT_EQ(oldParent->GetReference(0), oldSub) << "the parent keeps its own";
    EXPECT_EQ(first.GetReference(0), newParent);
    EXPECT_EQ(spared.GetReference(0), oldParent);
    // The sub-animatable's messages passed on by the new parent, then the parent's own.
    EXPECT_EQ(watcher.Messages(),
              (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE,
                                       REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
    EXPECT_EQ(watcher.Parts(), (std::vector<PartID>(4, PART_ALL)));
    const std::uint64_t oldSerial = oldParent->HostSerial();
    EXPECT_TRUE(host::IsLive(oldParent, oldSerial)) << "the spared maker still holds it";

    // Without an excluded maker everything moves and the old one is deleted.
    r->TransferRefsSimple(oldParent, newParent);
    EXPECT_EQ(spared.GetReference(0), newParent);
    EXPECT_FALSE(host::IsLive(oldParent, oldSerial));
    for (TestAnim* t : {&subUser, &first, &spared})
        t->Slots(0);
    r->MaybeAutoDelete();
}

TEST_F(OverrideTest, TransferSubAnimRefsLeavesPassThroughHoldersAlone) {
    Object* oldObj = host::NewDummyObject();
    Object* newObj = host::NewDummyObject();
    INode* user = ip->CreateObjectNode(oldObj, L"user");
    auto* pass =
        static_cast<ReferenceTarget*>(host::CreateInstance(SCLASS_HOLDER_A, HOLDER_A_CLASS_ID));
    static_cast<ReferenceMaker*>(pass)->ReplaceReference(0, oldObj);
    auto* keep = new RefHolder(2);
    keep->ReplaceReference(0, pass);
    keep->ReplaceReference(1, newObj);
    ip->CreateObjectNode(keep, L"keep");

    auto* r = new RefAnim();
    r->TransferSubAnimRefs(oldObj, newObj);
    EXPECT_EQ(user->GetObjectRef(), newObj);
    EXPECT_EQ(pass->GetReference(0), oldObj);
    r->MaybeAutoDelete();
}

TEST_F(OverrideTest, ReplaceRefAndNotify) {
    TestAnim maker(SCLASS_REFMAKER, Class_ID(0x7e57, 37));
    maker.Slots(1);
    Control* old = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    Control* target = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    maker.Hold(0, old);
    const std::uint64_t oldSerial = old->HostSerial();
    Watcher watcher(target);
    auto* r = new RefAnim();
    r->ReplaceRefAndNotify(&maker, target, 0);
    EXPECT_EQ(maker.GetReference(0), target);
    EXPECT_FALSE(host::IsLive(old, oldSerial)) << "nothing else held it";
    EXPECT_EQ(watcher.Messages(),
              (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED, REFMSG_CHANGE}));
    maker.Slots(0);
    r->MaybeAutoDelete();
}

TEST_F(OverrideTest, PromotingHandsTheRecordsPlaceToItsParent) {
    INode* node = Merged(L"n");
    RefAnim* r = PositionRecord(node, REFANIM_MODIFIED);
    auto* keep = new RefHolder(1);
    keep->ReplaceReference(0, owner);
    ip->CreateObjectNode(keep, L"keep");
    const std::uint64_t promoted = r->HostSerial();
    r->PromoteToParent();
    // The owner dropped the record (nothing else held it) and holds a modified one for the
    // parent instead.
    EXPECT_FALSE(host::IsLive(r, promoted));
    std::vector<RefAnim*> held;
    const Tab<RefAnim*> records = owner->GetRefAnims();
    for (int i = 0; i < records.Count(); ++i)
        if (records[i]) held.push_back(records[i]);
    ASSERT_EQ(held.size(), 1u);
    RefAnim* parentRecord = held[0];
    EXPECT_NE(parentRecord->HostSerial(), promoted);
    EXPECT_EQ(parentRecord->GetAnim(), node->GetTMController());
    EXPECT_EQ(NamesOf(parentRecord), std::vector<std::wstring>{L"TM"});
    EXPECT_EQ(NumbersOf(parentRecord), std::vector<int>{3});
    EXPECT_TRUE(parentRecord->TestOverriddenFlag(REFANIM_MODIFIED));

    RefAnim* single = NewRecord({L"Vis"}, {1});
    single->SetAnim(host::NewDefaultController(SCLASS_CTRL_FLOAT));
    owner->Add(single);
    single->PromoteToParent();
    EXPECT_NE(single->GetAnim(), nullptr) << "a one-level path has no parent to give it to";
}

} // namespace
} // namespace refanimtest

namespace refanimtest {
namespace {

// The reloaded animatable is a controller slot of a first-generation block (the sphere's).
class Block1OverrideTest : public OverrideTest {
protected:
    ReferenceTarget* NewSphere() {
        auto* sphere =
            static_cast<Object*>(host::CreateInstance(SCLASS_GEOMOBJECT, SPHERE_CLASS_ID));
        ip->CreateObjectNode(sphere, L"sphere");
        return sphere;
    }
    static IParamBlock* BlockOf(ReferenceTarget* sphere) {
        return static_cast<IParamBlock*>(sphere->GetReference(0));
    }
    // A record of animatable parameter animNum of a sphere's block.
    RefAnim* Record(ReferenceTarget* sphere, int animNum, BYTE state, Animatable* anim) {
        const WStr level = GetSubAnimName(BlockOf(sphere), animNum);
        RefAnim* r = NewRecord({L"Parameters", level.data()}, {1, animNum + 1}, state);
        r->SetAnim(anim);
        if (!owner) owner = new TestOwner(sphere);
        owner->Add(r);
        return r;
    }
};

TEST_F(Block1OverrideTest, AReplacedControllerGoesBackIntoItsParameter) {
    ReferenceTarget* first = NewSphere();
    ReferenceTarget* reloaded = NewSphere();
    IParamBlock* pb = BlockOf(reloaded);
    Control* radius = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* r = Record(first, 0, REFANIM_REPLACED, radius);
    r->Override(reloaded);
    EXPECT_EQ(pb->GetController(pb->AnimNumToParamNum(0)), radius);
    EXPECT_EQ(r->GetLastOperation(), 120);

    // An integer parameter takes a float controller; a point3 controller fits neither.
    Control* segs = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    RefAnim* ints = Record(first, 1, REFANIM_REPLACED, segs);
    ints->Override(reloaded);
    EXPECT_EQ(pb->GetController(pb->AnimNumToParamNum(1)), segs);
    RefAnim* wrong =
        Record(first, 2, REFANIM_REPLACED, host::NewDefaultController(SCLASS_CTRL_POINT3));
    wrong->Override(reloaded);
    EXPECT_EQ(pb->GetController(pb->AnimNumToParamNum(2)), nullptr);
    EXPECT_EQ(wrong->GetLastOperation(), 121) << "the step stays the block's";

    // A record without controller (the user removed it) removes the reloaded one.
    ReferenceTarget* third = NewSphere();
    IParamBlock* pb3 = BlockOf(third);
    pb3->SetController(pb3->AnimNumToParamNum(3), host::NewDefaultController(SCLASS_CTRL_FLOAT));
    RefAnim* removed = Record(first, 3, REFANIM_REPLACED, nullptr);
    removed->Override(third);
    EXPECT_EQ(pb3->GetController(pb3->AnimNumToParamNum(3)), nullptr);
}

} // namespace
} // namespace refanimtest
