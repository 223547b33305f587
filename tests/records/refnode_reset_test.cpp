// The node record's reset by mask: the object category chooses the records in references mode
// (nodes mode takes any), each parameter group clears its override bits with undo and drops its
// recorded references, a record without its node loses its material without harm, the tracked
// animatables are dropped or renewed once per operation, and the modifier reset stamps the
// objects of the node's pipeline so that a shared object is handled once per operation.

#include "core/animprops.h"
#include "core/opstate.h"
#include "probe_refanim.h"
#include "records/RefNode.h"
#include "records_fixture.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/layer.h"
#include "sdk/standardclasses.h"

namespace {

using namespace recordstest;

// Reset mask bits.
constexpr DWORD kNodes = 0x2;
constexpr DWORD kAllCategories = 0x7F8;
constexpr DWORD kAllParameters = 0x7F800;

// Every override bit except the whole-stack mode, whose reset needs the modifier records.
constexpr DWORD kAllFlags = 0x1FFFFFF & ~OvrOSStackWhole;

class RefNodeResetTest : public RecordsFixture {
protected:
    void TearDown() override {
        if (theHold.Holding()) theHold.Accept(L"test");
        for (ReferenceTarget* r : kept_)
            r->DeleteMe();
        RecordsFixture::TearDown();
    }
    RefNode* Record(INode* node) {
        auto* r = new RefNode(node, nullptr);
        kept_.push_back(r);
        return r;
    }
    // A record whose node left the scene, of the given category.
    RefNode* Unloaded(int category) {
        RefNode* r = Record(nullptr);
        r->ObjectCategory = category;
        r->SetOverrideFlags(kAllFlags, TRUE, FALSE);
        return r;
    }

    std::vector<ReferenceTarget*> kept_;
};

// ---- Which records a reset concerns ----

TEST_F(RefNodeResetTest, TheObjectCategoryChoosesTheRecordUnlessNodesAreChosen) {
    const struct {
        int category;
        DWORD bit;
    } cases[] = {
        {16, 0x8},  {64, 0x10},     {48, 0x20},    {32, 0x40},
        {80, 0x80}, {0x830, 0x100}, {-253, 0x200}, {0x28bf6e8d, 0x400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        RefNode* other = Unloaded(c.category);
        other->Reset((kAllCategories & ~c.bit) | 0x20000);
        EXPECT_EQ(other->OverriddenFlags, kAllFlags) << "another category";
        RefNode* chosen = Unloaded(c.category);
        chosen->Reset(c.bit | 0x20000);
        EXPECT_EQ(chosen->OverriddenFlags, kAllFlags & ~OvrName);
    }
    // A category of no bit is reset only in nodes mode.
    RefNode* unknown = Unloaded(0x60);
    unknown->Reset(kAllCategories | 0x20000);
    EXPECT_EQ(unknown->OverriddenFlags, kAllFlags);
    unknown->Reset(kNodes | 0x20000);
    EXPECT_EQ(unknown->OverriddenFlags, kAllFlags & ~OvrName);
}

TEST_F(RefNodeResetTest, ALightIsNotResetByTheGeometryCategoryButIsInNodesMode) {
    INode* lamp = ip->CreateObjectNode(host::NewOmniLight(), L"lamp");
    RefNode* record = Record(lamp);
    ASSERT_EQ(record->IsNodeLoaded(), 1);
    record->ObjectCategory = 48; // what the collect finds for a light
    record->SetOverrideFlags(kAllFlags, TRUE, FALSE);
    record->Reset(0x8 | kAllParameters);
    EXPECT_EQ(record->OverriddenFlags, kAllFlags);
    record->Reset(kNodes | 0x8 | kAllParameters);
    EXPECT_EQ(record->OverriddenFlags & (OvrName | OvrLayer | OvrHidden | OvrParent), 0u);
}

// ---- What each parameter group clears ----

TEST_F(RefNodeResetTest, EachParameterGroupClearsItsOwnBits) {
    const struct {
        DWORD parameter;
        DWORD cleared;
    } cases[] = {
        {0x800, 0},
        {0x1000, 0},
        {0x2000, OvrObjOffset | OvrSkinPose},
        {0x4000, OvrMaterial},
        {0x8000, OvrDisplayProps | OvrRenderProps | OvrUserProps | OvrBoneProps | OvrWireColor |
                     OvrFrozen | OvrHidden},
        {0x10000, OvrParent | OvrChildren | OvrGrouping},
        {0x20000, OvrName},
        {0x40000, OvrLayer},
    };
    DWORD all = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        RefNode* record = Record(Dummy(L"n"));
        record->SetOverrideFlags(kAllFlags, TRUE, FALSE);
        record->Reset(kNodes | c.parameter);
        EXPECT_EQ(record->OverriddenFlags, kAllFlags & ~c.cleared);
        all |= c.cleared;
    }
    // Bits of bookkeeping stay whatever the mask.
    RefNode* record = Record(Dummy(L"n"));
    record->SetOverrideFlags(kAllFlags, TRUE, FALSE);
    record->SetLocalName(WStr(L"Mine"));
    record->WireColor = 0x123456;
    record->Reset(0xFFFFFFFF);
    EXPECT_EQ(record->OverriddenFlags, kAllFlags & ~all);
    EXPECT_EQ(record->OverriddenFlags &
                  (OvrLocalDependents | OvrNameNoPrefix | OvrModStackTracked | OvrOSModsReleased |
                   OvrTMLocks | OvrExclList | OvrObjLocDep | OvrSelectionSets | OvrExclListMisc),
              OvrLocalDependents | OvrNameNoPrefix | OvrModStackTracked | OvrOSModsReleased |
                  OvrTMLocks | OvrExclList | OvrObjLocDep | OvrSelectionSets | OvrExclListMisc);
    // The stored values stay; with their bits clear they are no longer applied.
    EXPECT_EQ(record->GetLocalName(), WStr(L"Mine"));
    EXPECT_EQ(record->WireColor, 0x123456u);
}

TEST_F(RefNodeResetTest, TheRecordedReferencesGoAndComeBackWithUndo) {
    INode* box = Dummy(L"Box");
    Mtl* wood = NewMaterial(L"Wood");
    Mtl* merged = NewMaterial(L"Merged");
    box->SetMtl(merged);
    RefNode* record = Record(box);
    INode* dad = Dummy(L"Dad");
    INode* kids[] = {Dummy(L"Kid1"), Dummy(L"Kid2")};
    ILayer* layer = ip->GetLayerManager()->CreateLayer(WStr(L"Mine"));
    record->SetOverrideFlags(kAllFlags, TRUE, FALSE);
    const int base = record->FirstOwnRef();
    record->Children.SetCount(2);
    record->Children[0] = record->Children[1] = nullptr;
    record->ReplaceReference(base, wood);
    record->ReplaceReference(base + 1, dad);
    record->ReplaceReference(base + 2, kids[0]);
    record->ReplaceReference(base + 3, kids[1]);
    record->ReplaceReference(base + 4, layer);
    box->SetMtl(wood);

    theHold.Begin();
    record->Reset(kNodes | 0x4000 | 0x10000 | 0x40000);
    theHold.Accept(L"Reset");
    EXPECT_EQ(record->OverriddenFlags &
                  (OvrMaterial | OvrParent | OvrChildren | OvrGrouping | OvrLayer),
              0u);
    EXPECT_EQ(record->GetReference(base), nullptr);
    EXPECT_EQ(record->Parent, nullptr);
    EXPECT_EQ(record->Children.Count(), 0);
    EXPECT_EQ(record->Layer, nullptr);
    EXPECT_EQ(record->NumRefs(), base + 4);
    // The node's current material is the baseline: a later override leaves it alone.
    EXPECT_EQ(record->GetOverriddenMaterial(), wood);
    EXPECT_TRUE(record->IsOverriddenMaterial(wood));

    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->OverriddenFlags, kAllFlags);
    EXPECT_EQ(record->GetReference(base), wood);
    EXPECT_EQ(record->Parent, dad);
    ASSERT_EQ(record->Children.Count(), 2);
    EXPECT_EQ(record->Children[0], kids[0]);
    EXPECT_EQ(record->Children[1], kids[1]);
    EXPECT_EQ(record->Layer, layer);

    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(record->Parent, nullptr);
    EXPECT_EQ(record->Children.Count(), 0);
    EXPECT_EQ(record->Layer, nullptr);
    EXPECT_EQ(record->OverriddenFlags & (OvrMaterial | OvrParent | OvrLayer), 0u);
}

TEST_F(RefNodeResetTest, ARecordWithoutItsNodeDropsItsMaterialAndKeepsTheRest) {
    RefNode* record = Record(nullptr);
    Mtl* wood = NewMaterial(L"Wood");
    Dummy(L"keeps the material alive")->SetMtl(wood);
    record->SetOverrideFlags(kAllFlags, TRUE, FALSE);
    record->ReplaceReference(record->FirstOwnRef(), wood);
    record->SetLocalName(WStr(L"Mine"));
    ASSERT_EQ(record->GetOverriddenMaterial(), wood);

    record->Reset(kNodes | kAllParameters);
    EXPECT_EQ(record->GetOverriddenMaterial(), nullptr);
    EXPECT_EQ(record->GetReference(record->FirstOwnRef()), nullptr);
    EXPECT_EQ(record->TestOverrideFlags(OvrMaterial), 0u);
    EXPECT_FALSE(record->IsOverriddenMaterial(wood));
    EXPECT_EQ(record->GetLocalName(), WStr(L"Mine"));
    EXPECT_EQ(record->TestOverrideFlags(OvrTMLocks | OvrLocalDependents),
              OvrTMLocks | OvrLocalDependents);
}

// ---- Tracked animatables ----

TEST_F(RefNodeResetTest, TrackedAnimatablesOfTheChosenGroupsAreRenewedOncePerOperation) {
    RefNode* record = Record(Dummy(L"n"));
    const int first = record->NumRefAnims();
    ProbeRefAnim* modifier = AddProbe(record, {L"Mods", L"Bend"}, {2, 1}, REFANIM_MODIFIED);
    modifier->checkAnswer = 2;
    ProbeRefAnim* transform = AddProbe(record, {L"TM"}, {3}, REFANIM_MODIFIED);
    transform->checkAnswer = 1;
    ProbeRefAnim* visibility = AddProbe(record, {L"Vis"}, {1}, REFANIM_MODIFIED);
    visibility->checkAnswer = 1;

    const std::uint64_t modifierSerial = modifier->HostSerial();
    record->Reset(kNodes | 0x1000 | 0x2000);
    auto* fresh = static_cast<RefAnim*>(record->GetRefAnim(first));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->HostSerial(), modifierSerial);
    EXPECT_EQ(fresh->GetUnsavedInt(), GetOperationCounter());
    EXPECT_EQ(fresh->GetOverriddenState(), 0);
    EXPECT_EQ(record->GetRefAnim(first + 1), nullptr) << "the transform record was dropped";
    EXPECT_EQ(record->GetRefAnim(first + 2), visibility) << "object properties not chosen";

    // A second reset in the same operation leaves the fresh record alone.
    record->Reset(kNodes | 0x1000 | 0x8000);
    EXPECT_EQ(record->GetRefAnim(first), fresh);
    EXPECT_EQ(record->GetRefAnim(first + 2), nullptr);
}

// ---- The modifier reset over the pipeline ----

TEST_F(RefNodeResetTest, TheModifierResetStampsEveryObjectOfThePipelineOncePerOperation) {
    Object* base = host::NewDummyObject();
    IDerivedObject* lower = CreateDerivedObject(base);
    IDerivedObject* upper = CreateDerivedObject(lower);
    INode* node = ip->CreateObjectNode(upper, L"n");
    RefNode* record = Record(node);
    auto stamp = [](Object* obj) {
        auto* flag = dynamic_cast<ModsResetFlag*>(FindAnimProperty(obj, ModsResetFlag::kID));
        return flag ? flag->Stamp : -1;
    };

    record->Reset(kNodes | 0x2000);
    EXPECT_EQ(stamp(upper), -1) << "the modifiers were not chosen";

    const int counter = GetOperationCounter();
    record->Reset(kNodes | 0x1000);
    EXPECT_EQ(stamp(upper), counter);
    EXPECT_EQ(stamp(lower), counter);
    EXPECT_EQ(stamp(base), counter);

    // The next operation stamps the same marks again.
    AnimProperty* mark = FindAnimProperty(base, ModsResetFlag::kID);
    IncrementOperationCounter();
    record->Reset(kNodes | 0x1000);
    EXPECT_EQ(stamp(upper), counter + 1);
    EXPECT_EQ(stamp(base), counter + 1);
    EXPECT_EQ(FindAnimProperty(base, ModsResetFlag::kID), mark);

    // A stack held as a whole is not walked.
    IncrementOperationCounter();
    record->SetOverrideFlags(OvrOSStackWhole, TRUE, FALSE);
    record->Reset(kNodes | 0x1000);
    EXPECT_EQ(stamp(upper), counter + 1);
}

TEST_F(RefNodeResetTest, NodesSharingAnObjectHaveTheirModifiersResetOnce) {
    TorvanesHelper* helper = NewHelper(L"Ref");
    Object* base = host::NewDummyObject();
    IDerivedObject* shared = CreateDerivedObject(base);
    shared->AddModifier(static_cast<Modifier*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID))));
    RefNode* records[3];
    for (int i = 0; i < 3; ++i) {
        IDerivedObject* own = CreateDerivedObject(shared);
        records[i] = helper->AddRefNode(ip->CreateObjectNode(own, L"n"));
        records[i]->SetOverrideFlags(OvrModStackTracked, TRUE, FALSE);
        auto* deleted = new ModDeleted;
        deleted->Name = WStr(L"Bend");
        records[i]->DeletedMods.Append(1, &deleted);
    }
    records[0]->Reset(kNodes | 0x1000);
    for (RefNode* r : records)
        EXPECT_EQ(r->DeletedMods.Count(), 0);
    // The third node changes again; the second node's reset stops at the stamped object.
    auto* deleted = new ModDeleted;
    deleted->Name = WStr(L"Bend");
    records[2]->DeletedMods.Append(1, &deleted);
    records[1]->Reset(kNodes | 0x1000);
    EXPECT_EQ(records[2]->DeletedMods.Count(), 1);
}

TEST_F(RefNodeResetTest, TheBaseObjectAndModifierGroupsResetTheModifierRecords) {
    RefNode* record = Record(Dummy(L"n"));
    auto* whole = new RefModifier;
    whole->State = RefModWholeStack;
    whole->Name = WStr(L"fullOS");
    record->OSRefMods.Append(1, &whole);
    record->SetOverrideFlags(OvrOSStackWhole, TRUE, FALSE);
    record->Reset(kNodes | 0x800);
    EXPECT_EQ(record->OSRefMods.Count(), 0);
    EXPECT_EQ(record->TestOverrideFlags(OvrOSStackWhole), 0u);

    auto* added = new RefModifier;
    added->State = RefModAdded;
    record->WSRefMods.Append(1, &added);
    auto* renamed = new ModChangedName;
    record->RenamedMods.Append(1, &renamed);
    record->Reset(kNodes | 0x1000);
    EXPECT_EQ(record->WSRefMods[0]->State, RefModTracked);
    EXPECT_EQ(record->RenamedMods.Count(), 0);
}

} // namespace
