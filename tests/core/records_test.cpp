// The record classes as their descriptors make them: every RefAnim-family record starts as a
// new RefAnim with its own type code and type name.
#include <gtest/gtest.h>

#include <string>

#include "plugin/plugin.h"
#include "refanim/RefAnimPblock2.h"
#include "sdk/classdesc.h"
#include "support/torvanes_loaded.h"
#include "types/RefAnimPFSource.h"

namespace {

struct RecordRow {
    int index;
    int typeCode;
    const wchar_t* typeName;
};

// The RefAnim-family rows of the class table; the type name is the class name except for the
// XRef record, whose descriptor borrows the texture-map record's class name.
const RecordRow kRecords[] = {
    {7, 0x10001, L"RefAnim"},
    {8, 0x30003, L"RefAnimPblock"},
    {9, 0x230004, L"RefAnimPblock2"},
    {10, 0x30006, L"RefAnimIndepRefs"},
    {11, 0x30007, L"RefAnimCA"},
    {12, 0x30008, L"RefAnimListCtrl"},
    {13, 0x30009, L"RefAnimWithRefs"},
    {14, 0x3000c, L"RefAnimLocDep"},
    {15, 0x3000d, L"RefAnimLinkCtrl"},
    {16, 0x1000e, L"RefAnimBip"},
    {17, 0x90010, L"RefAnimPointObj"},
    {18, 0xb0011, L"RefAnimStdLight"},
    {19, 0x10012, L"RefAnimPointMod"},
    {20, 0x30014, L"RefAnimMod"},
    {21, 0x30015, L"RefAnimWithRefsMod"},
    {22, 0x30016, L"RefAnimPFSource"},
    {23, 0x30018, L"RefAnimSkin"},
    {24, 0x3001a, L"RefAnimMtl"},
    {25, 0x3001b, L"RefAnimTexmap"},
    {26, 0x3001c, L"RefAnimText"},
    {27, 0x3001d, L"RefAnimLinkedXForm"},
    {28, 0x3001e, L"RefAnimCloth"},
    {29, 0x3001f, L"RefAnimConstraint"},
    {30, 0x30020, L"RefAnimMultiSubMtl"},
    {31, 0x30024, L"RefAnimReaction"},
    {32, 0x30019, L"RefAnimMorpher"},
    {33, 0x30025, L"RefAnimBevelProfile"},
    {34, 0x30026, L"RefAnimEuler"},
    {35, 0x30027, L"RefAnimPRS"},
    {36, 0x30028, L"RefAnimRWMS"},
    {37, 0x3002b, L"RefAnimCAT"},
    {38, 0xb002c, L"RefAnimCam"},
    {39, 0x3002d, L"RefAnimBoolean"},
    {40, 0x3002e, L"RefAnimTextPlus"},
    {41, 0xb002f, L"RefAnimDerivObj"},
    {42, 0xb0030, L"RefAnimLayerCtrl"},
    {43, 0x30031, L"RefAnimXRef"},
    {44, 0x90032, L"RefAnimContainer"},
    {45, 0xb0033, L"RefAnimCATCtrl"},
    {46, 0xb0035, L"RefAnimDataChannel"},
    {47, 0x230037, L"RefAnimPFTest"},
    {49, 0x30038, L"RefAnimRailClone"},
    {50, 0x30039, L"RefAnimBipCtrl"},
    {51, 0x3003a, L"RefAnimForest"},
    {52, 0x3003b, L"RefAnimLinkTM"},
};

// How many references a new record has: its animatable, and the further references that some
// records keep for more than their animatable, all empty at first.
int NewRecordRefs(int typeCode) {
    switch (typeCode) {
    case 0x230004: // the second-generation block's record: the block's owner
    case 0x30014:  // the modifier records: a holder of the modifier with its context
    case 0x3001d:
    case 0x3001e:
    case 0x30018:
    case 0x30019:
    case 0x10012:
    case 0x30015: // a modifier record with references: its holder, the last reference
    case 0x30008: // the list controller's record: the list's last sub-animatable
    case 0x3001a: // the material record: its viewport map
    case 0x30020: // the Multi/Sub record: its block
    case 0x30024: // the reaction record: the followed object
    case 0x3000d: // the link record: the parameter block
    case 0xb0011: // the light record: the stored map
    case 0x30016: // the Particle Flow source: its owner node
    case 0x30039: // the rig records keep their slots
    case 0x3002b:
        return 2;
    case 0x30027: // the PRS record: its three sub-controllers
        return 4;
    case 0x30025: // the Bevel Profile: four of the modifier's references
        return 5;
    case 0x230037: // the Particle Flow test: its node and the wired action list
        return 3;
    case 0x1000e: // the biped's record: its slots
        return 7;
    default:
        return 1;
    }
}

TEST(RecordClasses, EveryRecordStartsAsANewRefAnim) {
    LoadTorvanes();
    EXPECT_EQ(std::size(kRecords), 45u);
    for (const RecordRow& row : kRecords) {
        SCOPED_TRACE("row " + std::to_string(row.index));
        auto* record = static_cast<RefAnim*>(LibClassDesc(row.index)->Create(TRUE));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->SuperClassID(), REFANIM_SUPERCLASS_ID);
        EXPECT_EQ(record->GetTypeCode(), row.typeCode);
        EXPECT_EQ(record->GetTypeName(), WStr(row.typeName));
        EXPECT_EQ(record->GetAnim(), nullptr);
        EXPECT_EQ(record->NumRefs(), NewRecordRefs(row.typeCode));
        for (int i = 0; i < record->NumRefs(); ++i)
            EXPECT_EQ(record->GetReference(i), nullptr);
        EXPECT_EQ(record->GetPath().Count(), 0);
        EXPECT_EQ(record->GetPathByNumber().Count(), 0);
        EXPECT_EQ(record->GetOverriddenState(), 0);
        // The layer controller's record always overrides.
        EXPECT_EQ(record->GetForceOverride(), row.typeCode == 0xb0030 ? 1 : 0);
        EXPECT_EQ(record->GetLastOperation(), -1);
        EXPECT_EQ(record->GetUnsavedInt(), 0);
        EXPECT_EQ(record->GetOwner(), nullptr);
        record->DeleteThis();
    }
}

TEST(RecordClasses, ParticleRecordTellsSourceFromEngineByItsFlag) {
    LoadTorvanes();
    const struct {
        int flag;
        int typeCode;
    } cases[] = {{1, 0x30016}, {5, 0x30016}, {0, 0x30017}, {-1, 0x30017}};
    for (const auto& c : cases) {
        RefAnimPFSource record(c.flag);
        EXPECT_EQ(record.GetTypeCode(), c.typeCode) << "flag " << c.flag;
        EXPECT_EQ(record.ClassID(), Class_ID(0x30016, 0));
    }
}

TEST(RecordClasses, ParameterBlockRecordTypeCodeFollowsItsMode) {
    const struct {
        BYTE tabResizeOverride;
        int undoAsOneStep;
        int typeCode;
    } cases[] = {{0, 0, 0x230004}, {1, 0, 0x230029}, {2, 0, 0x23002a}, {0, 1, 0x30036},
                 {1, 1, 0x230029}, {2, 1, 0x23002a}, {3, 0, 0x230004}, {3, 1, 0x230004}};
    for (const auto& c : cases) {
        RefAnimPblock2 record(c.tabResizeOverride, c.undoAsOneStep);
        EXPECT_EQ(record.GetTypeCode(), c.typeCode)
            << "mode " << int(c.tabResizeOverride) << ", one step " << c.undoAsOneStep;
    }
}

} // namespace
