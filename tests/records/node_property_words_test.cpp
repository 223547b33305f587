// The node property words: for every row, a property changed on a real node through the
// host's own script name is recorded in exactly its bit (or value) by the capture side, and
// the appliers put it back on a freshly made node. So collect and apply share one assignment,
// and the assignment is the host property the row names.

#include <set>

#include "records/OperationStateScope.h"
#include "records/RefNode.h"
#include "records/nodepropwords.h"
#include "records_fixture.h"
#include "sdk/classdesc.h"
#include "sdk/fpscript.h"
#include "sdk/mxs.h"
#include "sdk/scenehost.h"

namespace {

using namespace recordstest;
using F = NodeField;

struct Row {
    NodeField field;
    DWORD bit;
    // MAXScript run on the source node, then the check run on the node the record re-applied
    // the property to; $N stands for the node.
    const wchar_t* edit;
    const wchar_t* check;
    // For a flag row the bits that change (0: the row's bit); for a value row the value the
    // record keeps.
    double expected = 0;
};

const Row kRows[] = {
    {F::DisplayFlags, 0x1, L"$N.isHidden = true", L"$N.isHidden"},
    {F::DisplayFlags, 0x2, L"$N.isFrozen = true", L"$N.isFrozen"},
    {F::DisplayFlags, 0x4, L"$N.xray = true", L"$N.xray"},
    {F::DisplayFlags, 0x8, L"$N.ignoreExtents = true", L"$N.ignoreExtents"},
    {F::DisplayFlags, 0x10, L"$N.vertexTicks = true", L"$N.vertexTicks"},
    {F::DisplayFlags, 0x20, L"$N.boxMode = true", L"$N.boxMode"},
    {F::DisplayFlags, 0x40, L"$N.allEdges = true", L"$N.allEdges"},
    {F::DisplayFlags, 0x80, L"$N.showTrajectory = true", L"$N.showTrajectory"},
    {F::DisplayFlags, 0x100, L"$N.backFaceCull = false", L"not $N.backFaceCull"},
    {F::DisplayFlags, 0x200, L"$N.showFrozenInGray = false", L"not $N.showFrozenInGray"},
    {F::DisplayFlags, 0x400, L"$N.neverDegrade = true", L"$N.neverDegrade"},
    {F::DisplayFlags, 0x800, L"$N.showVertexColors = true", L"$N.showVertexColors"},
    {F::DisplayFlags, 0x1000, L"$N.vertexColorsShaded = true", L"$N.vertexColorsShaded"},
    {F::DisplayFlags, 0x2000, L"$N.displayByLayer = true", L"$N.displayByLayer"},
    {F::DisplayBytes, 0, L"$N.vertexColorType = #alpha", L"$N.vertexColorType == #alpha", 2},
    {F::DisplayBytes, 1, L"$N.vertexColorMapChannel = -2", L"$N.vertexColorMapChannel == -2", 0xFE},

    {F::RenderFlags, 0x1, L"$N.renderable = false", L"not $N.renderable"},
    {F::RenderFlags, 0x2, L"$N.inheritVisibility = false", L"not $N.inheritVisibility"},
    {F::RenderFlags, 0x4, L"$N.secondaryVisibility = false", L"not $N.secondaryVisibility"},
    {F::RenderFlags, 0x8, L"$N.applyAtmospherics = false", L"not $N.applyAtmospherics"},
    {F::RenderFlags, 0x10, L"$N.receiveShadows = false", L"not $N.receiveShadows"},
    {F::RenderFlags, 0x20, L"$N.castShadows = false", L"not $N.castShadows"},
    {F::RenderFlags, 0x40, L"$N.primaryVisibility = false", L"not $N.primaryVisibility"},
    {F::RenderFlags, 0x80, L"$N.renderOccluded = true", L"$N.renderOccluded"},
    {F::RenderFlags, 0x100, L"$N.motionBlurOn = false", L"not $N.motionBlurOn"},
    {F::RenderFlags, 0x200, L"$N.isGIExcluded = true", L"$N.isGIExcluded"},
    {F::RenderFlags, 0x400, L"$N.isGIOccluder = false", L"not $N.isGIOccluder"},
    {F::RenderFlags, 0x800, L"$N.isGIReceiver = false", L"not $N.isGIReceiver"},
    {F::RenderFlags, 0x1000, L"$N.isGIDiffuse = false", L"not $N.isGIDiffuse"},
    {F::RenderFlags, 0x2000, L"$N.isGISpecular = false", L"not $N.isGISpecular"},
    {F::RenderFlags, 0x4000, L"$N.GIUseGlobalMeshing = false", L"not $N.GIUseGlobalMeshing"},
    {F::RenderFlags, 0x8000, L"$N.GIMeshingEnabled = false", L"not $N.GIMeshingEnabled"},
    {F::RenderFlags, 0x10000, L"$N.isGIExcludedFromRegather = true",
     L"$N.isGIExcludedFromRegather"},
    // One switch behind two bits.
    {F::RenderFlags, 0x20000, L"$N.GIByLayer = true", L"$N.GIByLayer", 0x80020000},
    {F::RenderFlags, 0x40000, L"$N.GIUseAdaptiveSubdivision = false",
     L"not $N.GIUseAdaptiveSubdivision"},
    {F::RenderFlags, 0x20000000, L"$N.renderByLayer = true", L"$N.renderByLayer"},
    {F::RenderFlags, 0x40000000, L"$N.motionByLayer = true", L"$N.motionByLayer"},
    {F::RenderFlags, 0x80000000, L"$N.globalIlluminationByLayer = true",
     L"$N.globalIlluminationByLayer", 0x80020000},
    {F::RenderValues, 0, L"$N.gBufferChannel = 7", L"$N.gBufferChannel == 7", 7},
    {F::RenderValues, 1, L"$N.motionBlur = #image", L"$N.motionBlur == #image", 2},
    {F::RenderValues, 2, L"$N.GINbRefineSteps = 5", L"$N.GINbRefineSteps == 5", 5},
    {F::RenderFloats, 0, L"$N.visibility = 0.25", L"$N.visibility == 0.25", 0.25},
    {F::RenderFloats, 1, L"$N.imageMotionBlurMultiplier = 0.5",
     L"$N.imageMotionBlurMultiplier == 0.5", 0.5},
    {F::RenderFloats, 2, L"$N.GIMeshSize = 1.25", L"$N.GIMeshSize == 1.25", 1.25},
    {F::RenderFloats, 3, L"$N.GIRayMult = 2.5", L"$N.GIRayMult == 2.5", 2.5},
    {F::RenderFloats, 4, L"$N.GIMinMeshSize = 3.75", L"$N.GIMinMeshSize == 3.75", 3.75},
    {F::RenderFloats, 5, L"$N.GIInitialMeshSize = 4.5", L"$N.GIInitialMeshSize == 4.5", 4.5},
    {F::RenderFloats, 6, L"$N.GIContrastThreshold = 0.625", L"$N.GIContrastThreshold == 0.625",
     0.625},

    {F::BoneFlags, 0x1, L"$N.boneEnable = true", L"$N.boneEnable"},
    {F::BoneFlags, 0x2, L"$N.boneFreezeLength = false", L"not $N.boneFreezeLength"},
    {F::BoneFlags, 0x4, L"$N.boneAutoAlign = false", L"not $N.boneAutoAlign"},
    {F::BoneFlags, 0x10, L"$N.boneAxisFlip = true", L"$N.boneAxisFlip"},
    {F::BoneBytes, 0, L"$N.boneScaleType = #squash", L"$N.boneScaleType == #squash", 1},
    {F::BoneBytes, 1, L"$N.boneAxis = #z", L"$N.boneAxis == #z", 2},

    {F::TMLockFlags, 0x1, L"setTransformLockFlags $N #{1}", L"(getTransformLockFlags $N)[1]"},
    {F::TMLockFlags, 0x2, L"setTransformLockFlags $N #{2}", L"(getTransformLockFlags $N)[2]"},
    {F::TMLockFlags, 0x4, L"setTransformLockFlags $N #{3}", L"(getTransformLockFlags $N)[3]"},
    {F::TMLockFlags, 0x8, L"setTransformLockFlags $N #{4}", L"(getTransformLockFlags $N)[4]"},
    {F::TMLockFlags, 0x10, L"setTransformLockFlags $N #{5}", L"(getTransformLockFlags $N)[5]"},
    {F::TMLockFlags, 0x20, L"setTransformLockFlags $N #{6}", L"(getTransformLockFlags $N)[6]"},
    {F::TMLockFlags, 0x40, L"setTransformLockFlags $N #{7}", L"(getTransformLockFlags $N)[7]"},
    {F::TMLockFlags, 0x80, L"setTransformLockFlags $N #{8}", L"(getTransformLockFlags $N)[8]"},
    {F::TMLockFlags, 0x100, L"setTransformLockFlags $N #{9}", L"(getTransformLockFlags $N)[9]"},

    {F::GroupFlags, 0x1, L"setGroupMember $N true", L"isGroupMember $N"},
    {F::GroupFlags, 0x2, L"setGroupHead $N true", L"isGroupHead $N"},
    // A member of an open group: grouped under a new head that is then opened.
    {F::GroupFlags, 0x4, L"setGroupOpen (group #($N) name:\"G\") true", L"isOpenGroupMember $N",
     0x5},
    {F::GroupFlags, 0x8, L"setGroupOpen $N true", L"isOpenGroupHead $N"},
};

class NodePropertyWords : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        host::InstallScriptBridge();
    }
    void TearDown() override {
        maxscript::ClearGlobals();
        RecordsFixture::TearDown();
    }

    static std::wstring For(const wchar_t* script, const wchar_t* node) {
        std::wstring text(script);
        for (std::size_t at = text.find(L"$N"); at != std::wstring::npos; at = text.find(L"$N"))
            text.replace(at, 2, std::wstring(L"$") + node);
        return text;
    }

    // The capture routine and the override bit of the row's field.
    static void Capture(RefNode* r, const Row& row) {
        switch (row.field) {
        case F::DisplayFlags:
            if (row.bit == 0x1) {
                r->StoreHidden();
            } else if (row.bit == 0x2) {
                r->StoreFrozen();
            } else {
                r->StoreDisplayProps();
            }
            break;
        case F::DisplayBytes:
            r->StoreDisplayProps();
            break;
        case F::RenderFlags:
        case F::RenderValues:
        case F::RenderFloats:
            r->StoreRenderProps();
            break;
        case F::BoneFlags:
        case F::BoneBytes:
            r->StoreBoneProps();
            break;
        case F::TMLockFlags:
            r->StoreTMLocks();
            break;
        case F::GroupFlags:
            r->StoreGroupFlags();
            break;
        }
    }
    static DWORD OverrideBit(const Row& row) {
        switch (row.field) {
        case F::DisplayFlags:
            return row.bit == 0x1 ? OvrHidden : row.bit == 0x2 ? OvrFrozen : OvrDisplayProps;
        case F::DisplayBytes:
            return OvrDisplayProps;
        case F::RenderFlags:
        case F::RenderValues:
        case F::RenderFloats:
            return OvrRenderProps;
        case F::BoneFlags:
        case F::BoneBytes:
            return OvrBoneProps;
        case F::TMLockFlags:
            return OvrTMLocks;
        case F::GroupFlags:
            return OvrGrouping;
        }
        return 0;
    }
    static DWORD Word(RefNode* r, NodeField field) {
        switch (field) {
        case F::DisplayFlags:
            return r->DisplayFlags;
        case F::RenderFlags:
            return r->RenderFlags;
        case F::BoneFlags:
            return r->BoneFlags;
        case F::TMLockFlags:
            return r->TMLockFlags;
        case F::GroupFlags:
            return r->GroupFlags;
        default:
            return 0;
        }
    }
    static double Value(RefNode* r, const Row& row) {
        switch (row.field) {
        case F::DisplayBytes:
            return row.bit == 0 ? r->DisplayByte1 : r->DisplayByte2;
        case F::BoneBytes:
            return row.bit == 0 ? r->BoneByte1 : r->BoneByte2;
        case F::RenderValues:
            return r->RenderValues[row.bit];
        case F::RenderFloats:
            return r->RenderFloats[row.bit];
        default:
            return 0;
        }
    }
    static bool IsValueField(NodeField field) {
        return field == F::DisplayBytes || field == F::BoneBytes || field == F::RenderValues ||
               field == F::RenderFloats;
    }
};

TEST_F(NodePropertyWords, EveryRowIsRecordedInItsPlaceAndAppliedBackOntoANewNode) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.edit);
        host::test::ResetSceneForTest();
        INode* source = Dummy(L"Source");
        auto* record = new RefNode(source, nullptr);
        Capture(record, row);
        const DWORD before = Word(record, row.field);

        maxscript::Execute(For(row.edit, L"Source"));
        Capture(record, row);
        if (IsValueField(row.field)) {
            EXPECT_EQ(Value(record, row), row.expected);
        } else {
            const DWORD changed = row.expected != 0 ? static_cast<DWORD>(row.expected) : row.bit;
            EXPECT_EQ(Word(record, row.field) ^ before, changed);
        }

        // Onto a node made afresh, as after a reload.
        ip->DeleteNode(source);
        INode* fresh = Dummy(L"Fresh");
        EXPECT_FALSE(maxscript::Execute(For(row.check, L"Fresh")).ToBool());
        record->SetOverrideFlags(OverrideBit(row), TRUE, FALSE);
        {
            OperationStateScope load(OpLoad);
            record->ReplaceReference(0, fresh);
            record->Override();
        }
        EXPECT_TRUE(maxscript::Execute(For(row.check, L"Fresh")).ToBool());
        record->DeleteMe();
    }
}

TEST_F(NodePropertyWords, TheTestCoversEveryRowOfTheTable) {
    std::set<std::pair<int, DWORD>> tested;
    for (const Row& row : kRows)
        tested.emplace(static_cast<int>(row.field), row.bit);
    for (const NodeProperty& p : NodeProperties())
        EXPECT_TRUE(tested.count({static_cast<int>(p.field), p.bit})) << p.name;
    EXPECT_EQ(tested.size(), NodeProperties().size());
}

} // namespace
