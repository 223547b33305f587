// Parameter blocks: reference numbering, value writes with accessor and message order,
// tables, undo, owners and automatic construction.

#include <gtest/gtest.h>

#include <tuple>

#include "pbfixture.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/object.h"

using namespace pbtest;

namespace {

class ParamBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::ClearUndoBuffer();
        Accessor().calls.clear();
        owner = NewOwner();
        pb = owner->block;
        ASSERT_NE(pb, nullptr);
    }
    void TearDown() override {
        delete listener;
        host::ClearUndoBuffer();
        owner->DeleteMe();
        host::ClearUndoBuffer();
    }
    Texmap* NewMap() {
        return static_cast<Texmap*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_TEXMAP, BITMAP_TEXMAP_CLASS_ID)));
    }
    void Listen() { listener = new Listener(pb); }

    Owner* owner = nullptr;
    IParamBlock2* pb = nullptr;
    Listener* listener = nullptr;
};

TEST_F(ParamBlockTest, AutoConstructionHandsTheBlockToTheOwnersSetReference) {
    ASSERT_EQ(owner->setCalls.size(), 1u);
    EXPECT_EQ(owner->setCalls[0].first, 0);
    EXPECT_EQ(owner->setCalls[0].second, pb);
    EXPECT_EQ(pb->GetOwner(), owner);
    EXPECT_EQ(pb->GetDesc(), &OwnerBlockDesc());
    EXPECT_EQ(pb->SuperClassID(), SCLASS_PARAMBLOCK2);
    EXPECT_EQ(OwnerClass().GetParamBlockDesc(0), &OwnerBlockDesc());
}

TEST_F(ParamBlockTest, DefaultsAndDefinitions) {
    EXPECT_EQ(pb->GetFloat(kWidth), 10.0f);
    EXPECT_EQ(pb->GetInt(kCount), 3);
    EXPECT_EQ(pb->GetStr(kLabel), nullptr);
    EXPECT_EQ(pb->GetColor(kColour), Color(1, 0, 0));
    EXPECT_EQ(pb->Count(kMaps), 2);
    EXPECT_EQ(pb->Count(kWeights), 3);
    EXPECT_EQ(pb->Count(kTargets), 0);
    EXPECT_EQ(pb->Count(kCount), 1);
    EXPECT_EQ(pb->GetParamDef(kMaps).type, 0x80F);
    EXPECT_STREQ(pb->GetParamDef(kWidth).int_name, L"width");
    EXPECT_EQ(pb->GetParamDef(kOwned).flags & P_OWNERS_REF, P_OWNERS_REF);
}

TEST_F(ParamBlockTest, IndexAndIdAreInverseMapsAndMissingIsMinusOne) {
    ASSERT_EQ(pb->NumParams(), 10);
    for (int i = 0; i < pb->NumParams(); ++i)
        EXPECT_EQ(pb->IDtoIndex(pb->IndextoID(i)), i);
    EXPECT_EQ(pb->IDtoIndex(99), -1);
    EXPECT_EQ(pb->IndextoID(10), -1);
    EXPECT_EQ(pb->IndextoID(-1), -1);
    EXPECT_EQ(pb->GetParamDef(99).type, -1);
    EXPECT_EQ(pb->GetParamDef(99).int_name, nullptr);
}

// Reference numbers in the default layout: animatable and reference-typed parameters take one
// per item, in parameter order; owner-held, plain and empty-table parameters take none.
TEST_F(ParamBlockTest, ReferenceNumbersOfTheDefaultLayout) {
    const std::tuple<ParamID, int, int> expected[] = {
        {kWidth, 0, 0},   {kCount, 0, -1}, {kLabel, 0, -1}, {kMaps, 0, 1},
        {kMaps, 1, 2},    {kMaps, 2, -1},  {kColour, 0, 3}, {kWeights, 0, 4},
        {kWeights, 2, 6}, {kOwned, 0, -1}, {kTemp, 0, -1},  {kTargets, 0, -1},
    };
    for (auto [id, tab, ref] : expected)
        EXPECT_EQ(pb->GetRefNum(id, tab), ref) << "id " << id << " tab " << tab;
    EXPECT_EQ(pb->NumRefs(), 8);
}

// Whatever the table sizes, GetRefNum and FindRefParam are inverse maps over every item.
class RefNumberingTest : public ParamBlockTest,
                         public ::testing::WithParamInterface<std::tuple<int, int, int>> {};

TEST_P(RefNumberingTest, GetRefNumAndFindRefParamAreInverse) {
    auto [maps, weights, targets] = GetParam();
    pb->SetCount(kMaps, maps);
    pb->SetCount(kWeights, weights);
    pb->SetCount(kTargets, targets);
    EXPECT_EQ(pb->NumRefs(), 1 + maps + 1 + weights + targets + 1);
    int seen = 0;
    for (int i = 0; i < pb->NumParams(); ++i) {
        const ParamID id = pb->IndextoID(i);
        for (int tab = 0; tab < pb->Count(id); ++tab) {
            const int ref = pb->GetRefNum(id, tab);
            if (ref < 0) continue;
            EXPECT_EQ(ref, seen) << "references follow parameter and item order";
            ++seen;
            ParamID foundId;
            int foundTab;
            ASSERT_TRUE(pb->FindRefParam(ref, foundId, foundTab));
            EXPECT_EQ(foundId, id);
            EXPECT_EQ(foundTab, tab);
        }
    }
    EXPECT_EQ(seen, pb->NumRefs());
    ParamID id;
    int tab;
    EXPECT_FALSE(pb->FindRefParam(pb->NumRefs(), id, tab));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(tab, -1);
    EXPECT_FALSE(pb->FindRefParam(-1, id, tab));
    if (pb->NumRefs() > 0) {
        ASSERT_TRUE(pb->FindRefParam(pb->NumRefs() - 1, &id, &tab));
        EXPECT_EQ(pb->GetRefNum(id, tab), pb->NumRefs() - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(TableSizes, RefNumberingTest,
                         ::testing::Values(std::make_tuple(0, 0, 0), std::make_tuple(2, 3, 0),
                                           std::make_tuple(1, 0, 4), std::make_tuple(5, 1, 2)));

TEST_F(ParamBlockTest, SetValueRunsTheAccessorAfterStoringAndBeforeTheMessage) {
    Listen();
    ASSERT_TRUE(pb->SetValue(kCount, 0, 5));
    ASSERT_EQ(Accessor().calls.size(), 1u);
    EXPECT_EQ(Accessor().calls[0].id, kCount);
    EXPECT_EQ(Accessor().calls[0].value, 5);
    EXPECT_EQ(Accessor().calls[0].stored, 5);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].message, REFMSG_CHANGE);
    EXPECT_EQ(listener->heard[0].lastID, kCount);
    EXPECT_EQ(listener->heard[0].lastTab, 0);
}

TEST_F(ParamBlockTest, AnUnchangedValueStillRunsTheAccessorAndSendsTheMessage) {
    pb->SetValue(kCount, 0, 5);
    Listen();
    Accessor().calls.clear();
    pb->SetValue(kCount, 0, 5);
    pb->SetValue(kCount, 0, 5);
    EXPECT_EQ(Accessor().calls.size(), 2u);
    EXPECT_EQ(listener->heard.size(), 2u);
}

TEST_F(ParamBlockTest, LastNotifiedNamesTheTableItemOfAReferenceWrite) {
    Listen();
    Texmap* map = NewMap();
    ASSERT_TRUE(pb->SetValue(kMaps, 0, map, 1));
    ASSERT_FALSE(listener->heard.empty());
    EXPECT_EQ(listener->heard.back().lastID, kMaps);
    EXPECT_EQ(listener->heard.back().lastTab, 1);
    EXPECT_EQ(pb->GetTexmap(kMaps, 0, 1), map);
    ASSERT_EQ(Accessor().calls.size(), 1u);
    EXPECT_EQ(Accessor().calls[0].tab, 1);
}

TEST_F(ParamBlockTest, SetCountSendsTheChangeWithTabIndexMinusOne) {
    Listen();
    EXPECT_EQ(pb->SetCount(kTargets, 3), 3);
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].message, REFMSG_CHANGE);
    EXPECT_EQ(listener->heard[0].lastID, kTargets);
    EXPECT_EQ(listener->heard[0].lastTab, -1);
    EXPECT_EQ(pb->SetCount(kCount, 4), -1) << "not a table";
}

TEST_F(ParamBlockTest, TheBlockIsADependentOfTheTargetsItHolds) {
    Texmap* map = NewMap();
    pb->SetValue(kMaps, 0, map, 0);
    bool found = false;
    DependentIterator it(map);
    while (ReferenceMaker* m = it.Next())
        found = found || m == pb;
    EXPECT_TRUE(found);
    map->DeleteMe();
    EXPECT_EQ(pb->GetTexmap(kMaps, 0, 0), nullptr);
    EXPECT_EQ(pb->Count(kMaps), 2) << "a deleted target leaves a null item";
}

TEST_F(ParamBlockTest, OwnerHeldReferencesLiveInTheOwnerAndSendNoMessage) {
    Listen();
    auto* item = new Item;
    ASSERT_TRUE(pb->SetValue(kOwned, 0, static_cast<ReferenceTarget*>(item)));
    EXPECT_EQ(owner->owned, item);
    EXPECT_EQ(pb->GetReferenceTarget(kOwned), item);
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_EQ(pb->LastNotifyParamID(), kOwned);
    EXPECT_EQ(pb->GetRefNum(kOwned), -1);
}

struct Mismatch {
    const char* what;
    std::function<BOOL(IParamBlock2*)> write;
};

TEST_F(ParamBlockTest, WritesOfTheWrongKindOrToMissingItemsAreRefused) {
    auto* item = new Item;
    const Mismatch cases[] = {
        {"int into float", [](IParamBlock2* b) { return b->SetValue(kWidth, 0, 5); }},
        {"float into int", [](IParamBlock2* b) { return b->SetValue(kCount, 0, 1.5f); }},
        {"string into colour", [](IParamBlock2* b) { return b->SetValue(kColour, 0, L"x"); }},
        {"non-map into map table",
         [item](IParamBlock2* b) { return b->SetValue(kMaps, 0, (ReferenceTarget*)item, 0); }},
        {"missing parameter", [](IParamBlock2* b) { return b->SetValue(99, 0, 1); }},
        {"item past the table", [](IParamBlock2* b) { return b->SetValue(kWeights, 0, 1.0f, 3); }},
        {"negative item", [](IParamBlock2* b) { return b->SetValue(kWeights, 0, 1.0f, -1); }},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(c.write(pb)) << c.what;
    EXPECT_EQ(pb->GetFloat(kWidth), 10.0f);
    EXPECT_EQ(pb->GetInt(kCount), 3);
    item->MaybeAutoDelete();
}

TEST_F(ParamBlockTest, UndoAndRedoOfValues) {
    theHold.Begin();
    pb->SetValue(kCount, 0, 9);
    pb->SetValue(kLabel, 0, L"hello");
    pb->SetValue(kColour, 0, Color(0, 1, 0));
    theHold.Accept(L"edit");
    Listen();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pb->GetInt(kCount), 3);
    EXPECT_EQ(pb->GetStr(kLabel), nullptr);
    EXPECT_EQ(pb->GetColor(kColour), Color(1, 0, 0));
    EXPECT_EQ(listener->heard.size(), 3u) << "every restored value is announced";
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(pb->GetInt(kCount), 9);
    EXPECT_STREQ(pb->GetStr(kLabel), L"hello");
    EXPECT_EQ(pb->GetColor(kColour), Color(0, 1, 0));
}

// Reference numbers asked before a table changes in size follow the change: the items after
// the table move, through a growth, a shrink, their undo and a clone.
TEST_F(ParamBlockTest, ReferenceNumbersFollowATableResizedAfterTheyWereAsked) {
    Texmap* map = NewMap();
    Texmap* last = NewMap();
    pb->SetCount(kTargets, 1);
    pb->SetValue(kMaps, 0, map, 1);
    pb->SetValue(kTargets, 0, static_cast<ReferenceTarget*>(last), 0);
    const int refs = pb->NumRefs();
    const int lastNumber = pb->GetRefNum(kTargets, 0);
    const auto lastHeld = [&] { return pb->GetReference(pb->GetRefNum(kTargets, 0)); };
    ASSERT_EQ(lastHeld(), last);
    ASSERT_EQ(pb->GetReference(pb->GetRefNum(kMaps, 1)), map);

    theHold.Begin();
    pb->SetCount(kMaps, 5);
    theHold.Accept(L"grow");
    EXPECT_EQ(pb->NumRefs(), refs + 3);
    EXPECT_EQ(lastHeld(), last);
    EXPECT_EQ(pb->GetRefNum(kTargets, 0), lastNumber + 3) << "the later items moved on";
    EXPECT_EQ(pb->GetReference(lastNumber + 3), last);
    ParamID id;
    int tab;
    ASSERT_TRUE(pb->FindRefParam(pb->GetRefNum(kMaps, 4), id, tab));
    EXPECT_EQ(id, kMaps);
    EXPECT_EQ(tab, 4);

    theHold.Begin();
    pb->Delete(kMaps, 0, 4);
    theHold.Accept(L"shrink");
    EXPECT_EQ(pb->NumRefs(), refs - 1);
    EXPECT_EQ(lastHeld(), last);
    EXPECT_EQ(pb->GetReference(pb->GetRefNum(kMaps, 0)), nullptr);

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pb->NumRefs(), refs + 3);
    EXPECT_EQ(pb->GetReference(pb->GetRefNum(kMaps, 1)), map);
    EXPECT_EQ(lastHeld(), last);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pb->NumRefs(), refs);
    EXPECT_EQ(lastHeld(), last);

    pb->SetCount(kWeights, 6);
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<IParamBlock2*>(remap->CloneRef(pb));
    remap->DeleteThis();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->NumRefs(), pb->NumRefs());
    EXPECT_EQ(copy->GetRefNum(kTargets, 0), pb->GetRefNum(kTargets, 0));
    EXPECT_NE(copy->GetReference(copy->GetRefNum(kTargets, 0)), nullptr);
    copy->DeleteMe();
}

TEST_F(ParamBlockTest, UndoOfATableShrinkRestoresItemsAndTheirReferences) {
    Texmap* a = NewMap();
    Texmap* b = NewMap();
    pb->SetValue(kMaps, 0, a, 0);
    pb->SetValue(kMaps, 0, b, 1);
    theHold.Begin();
    EXPECT_EQ(pb->SetCount(kMaps, 0), 0);
    theHold.Accept(L"shrink");
    EXPECT_EQ(pb->Count(kMaps), 0);
    EXPECT_EQ(pb->NumRefs(), 6);
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(pb->Count(kMaps), 2);
    EXPECT_EQ(pb->GetTexmap(kMaps, 0, 0), a);
    EXPECT_EQ(pb->GetTexmap(kMaps, 0, 1), b);
    EXPECT_EQ(pb->GetReference(pb->GetRefNum(kMaps, 1)), b);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(pb->Count(kMaps), 0);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pb->GetTexmap(kMaps, 0, 1), b);
}

TEST_F(ParamBlockTest, UndoOfATableGrowthAndOfAMiddleDelete) {
    pb->SetValue(kWeights, 0, 1.0f, 0);
    pb->SetValue(kWeights, 0, 2.0f, 1);
    pb->SetValue(kWeights, 0, 3.0f, 2);
    theHold.Begin();
    pb->Delete(kWeights, 1, 1);
    pb->SetCount(kWeights, 4);
    theHold.Accept(L"tables");
    ASSERT_EQ(pb->Count(kWeights), 4);
    EXPECT_EQ(pb->GetFloat(kWeights, 0, 1), 3.0f);
    EXPECT_EQ(pb->GetFloat(kWeights, 0, 2), 0.0f);
    ASSERT_TRUE(host::Undo());
    ASSERT_EQ(pb->Count(kWeights), 3);
    EXPECT_EQ(pb->GetFloat(kWeights, 0, 1), 2.0f);
    EXPECT_EQ(pb->GetFloat(kWeights, 0, 2), 3.0f);
}

TEST_F(ParamBlockTest, ControllersCarryAnimatableValues) {
    EXPECT_EQ(pb->NumSubs(), 5) << "width, colour and three weights";
    Control* c = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    ASSERT_TRUE(pb->SetController(kWidth, 0, c));
    EXPECT_EQ(pb->GetController(kWidth), c);
    EXPECT_EQ(pb->SubAnim(0), c);
    EXPECT_EQ(pb->GetFloat(kWidth), 10.0f) << "the value moves into the controller";
    host::SetAnimating(true);
    pb->SetValue(kWidth, 100, 30.0f);
    host::SetAnimating(false);
    EXPECT_EQ(c->NumKeys(), 2);
    EXPECT_EQ(pb->GetFloat(kWidth, 50), 20.0f);
    Listen();
    ASSERT_TRUE(pb->RemoveController(kWidth));
    EXPECT_EQ(pb->GetController(kWidth), nullptr);
    EXPECT_EQ(pb->GetFloat(kWidth, 100), 10.0f) << "the value at time 0 stays";
    EXPECT_FALSE(pb->SetController(kCount, 0, host::NewDefaultController(SCLASS_CTRL_POINT3)));
}

// A controller assigned or removed changes the block's sub-animatable tree: dependents hear it.
TEST_F(ParamBlockTest, AssigningOrRemovingAControllerChangesTheSubAnimatableStructure) {
    Listen();
    const auto structureMessages = [this] {
        int n = 0;
        for (const Heard& h : listener->heard)
            n += h.message == REFMSG_SUBANIM_STRUCTURE_CHANGED ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(pb->SetController(kWidth, 0, host::NewDefaultController(SCLASS_CTRL_FLOAT)));
    EXPECT_EQ(structureMessages(), 1);
    ASSERT_TRUE(pb->RemoveController(kWidth));
    EXPECT_EQ(structureMessages(), 2);
    EXPECT_FALSE(pb->SetController(kCount, 0, host::NewDefaultController(SCLASS_CTRL_FLOAT)));
    EXPECT_EQ(structureMessages(), 2) << "a refused controller changes nothing";
}

// In animate mode an animatable parameter without a controller gets the default one to key: the
// first key holds the value it had; undo takes controller and keys away together.
TEST_F(ParamBlockTest, AnimateModeGivesAnAnimatableParameterAControllerToKey) {
    theHold.Begin();
    host::SetAnimating(true);
    pb->SetValue(kWidth, 100, 30.0f);
    pb->SetValue(kColour, 100, Color(0, 0, 1));
    pb->SetValue(kCount, 100, 7);
    host::SetAnimating(false);
    theHold.Accept(L"animate");
    Control* width = pb->GetController(kWidth);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->SuperClassID(), SCLASS_CTRL_FLOAT);
    EXPECT_EQ(width->NumKeys(), 2);
    EXPECT_EQ(pb->GetFloat(kWidth, 0), 10.0f);
    EXPECT_EQ(pb->GetFloat(kWidth, 50), 20.0f);
    ASSERT_NE(pb->GetController(kColour), nullptr);
    EXPECT_EQ(pb->GetController(kColour)->SuperClassID(), SCLASS_CTRL_POINT3);
    EXPECT_EQ(pb->GetColor(kColour, 50), Color(0.5f, 0, 0.5f));
    EXPECT_EQ(pb->GetController(kCount), nullptr) << "not animatable: a plain value";
    EXPECT_EQ(pb->GetInt(kCount, 0), 7);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(pb->GetController(kWidth), nullptr);
    EXPECT_EQ(pb->GetController(kColour), nullptr);
    EXPECT_EQ(pb->GetFloat(kWidth, 100), 10.0f);
    ASSERT_TRUE(host::Redo());
    ASSERT_NE(pb->GetController(kWidth), nullptr);
    EXPECT_EQ(pb->GetFloat(kWidth, 100), 30.0f);
}

TEST_F(ParamBlockTest, AssignControllerThroughTheSubAnimatableNumber) {
    Control* c = host::NewDefaultController(SCLASS_CTRL_FLOAT);
    ASSERT_TRUE(pb->AssignController(c, 3)) << "sub 3 is weights item 1";
    EXPECT_EQ(pb->GetController(kWeights, 1), c);
    EXPECT_EQ(pb->SubNumToRefNum(3), pb->GetRefNum(kWeights, 1));
}

TEST_F(ParamBlockTest, NodeParametersHoldNodesThatClonesShare) {
    INode* node = GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), L"pbNode");
    ASSERT_TRUE(pb->SetValue(kNode, 0, node));
    EXPECT_EQ(pb->GetINode(kNode), node);
    EXPECT_FALSE(pb->SetValue(kMaps, 0, node, 0)) << "a node is no texture map";
    RemapDir* remap = host::NewRemapDir();
    auto* copy = static_cast<IParamBlock2*>(remap->CloneRef(pb));
    remap->DeleteThis();
    EXPECT_EQ(copy->GetINode(kNode), node);
    copy->DeleteMe();
    GetCOREInterface()->DeleteNode(node);
    EXPECT_EQ(pb->GetINode(kNode), nullptr);
}

} // namespace
