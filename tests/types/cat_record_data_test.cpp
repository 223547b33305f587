// The CAT rig record's stored data: the reference layout that shifts with its layers and limbs,
// the global record list, cloning, the scene-file chunks with their bad forms, the layer method
// texts and the debug text.

#include <gtest/gtest.h>

#include <string>

#include "chunk_ids.h"
#include "maxscript/maxscript.h"
#include "records/records_fixture.h"
#include "refanim/factory.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "types/RefAnimCAT.h"

namespace {

using recordstest::Bytes;
using recordstest::ChunkList;
using recordstest::Int32;
using recordstest::Join;
using recordstest::LoadBytes;
using recordstest::SaveBytes;
using typestest::ChunkIds;

// Made by the factory, so every record from here is released with MaybeAutoDelete.
RefAnimCAT* NewCATRecord() {
    return static_cast<RefAnimCAT*>(CreateRefAnim(RefAnimCAT::kClassID.PartA()));
}

NamePath Names(std::initializer_list<const wchar_t*> names) {
    NamePath path;
    for (const wchar_t* n : names) {
        WStr name(n);
        path.Append(1, &name);
    }
    return path;
}

WStr* NewName(const wchar_t* text) {
    return new WStr(text);
}

// The CAT part of a record's debug text.
std::wstring CATText(RefAnimCAT* r) {
    const std::wstring text = r->GetDataText().data();
    const std::size_t at = text.find(L"\n\nCAT Layers: ");
    return at == std::wstring::npos ? std::wstring() : text.substr(at);
}

class CATRecordDataTest : public recordstest::RecordsFixture {
protected:
    // A record with an absolute layer, a CATMotion layer with two branch paths and a path
    // node, two limbs and one created name of each kind.
    RefAnimCAT* FullRecord() {
        // The first limb is appended before any layer, yet the references below still place the
        // layers first. The limb arguments give limb 0 an IK target and limb 1 an up node, as the
        // load and debug tests read them back.
        RefAnimCAT* r = NewCATRecord();
        r->overriddenParams = CAT_PARAM_LAYERS | CAT_PARAM_UNITS;
        r->layerIndexA = 1;
        r->layerIndexB = 2;
        r->rigColoringMode = 3;
        r->CATMode = 1;
        r->CATUnits = 1.0000001f;
        r->TrackDisplay = 2;
        r->LengthAxis = 1;
        r->hasAuxNode = 1;
        r->rigNodeCount = 12;
        r->boneCount = 9;
        CATLayer base;
        base.name = WStr(L"Base");
        base.enabled = 1;
        base.color[0] = 0.5f;
        r->AppendLimb({1, 0, {}}, leftArm);
        r->AppendLayer(base, nullptr);
        // "Walk" keeps the default enabled value of 0, which the debug text shows.
        CATLayer motion;
        motion.name = WStr(L"Walk");
        motion.type = CATLayerCATMotion;
        motion.numSubLayers = 2;
        motion.walkMode = 1;
        motion.stepMasks = 1;
        motion.notWeldedBranches.push_back(Names({L"A", L"B"}));
        motion.notWeldedBranches.push_back(Names({L"Limbs", L"LLeg", L"Twist"}));
        r->AppendLayer(motion, pathNode);
        r->AppendLimb({0, 1, {}}, nullptr);
        WStr* ik = NewName(L"HubArmLArm");
        WStr* up = NewName(L"HubLegRLeg");
        r->createdIKTargets.Append(1, &ik);
        r->createdUpNodes.Append(1, &up);
        return r;
    }
    void SetUp() override {
        RecordsFixture::SetUp();
        pathNode = Dummy(L"PathNode");
        leftArm = host::NewDefaultController(SCLASS_CTRL_MATRIX3);
    }

    INode* pathNode = nullptr;
    Control* leftArm = nullptr;
};

TEST_F(CATRecordDataTest, AnEmptyRigWritesItsHeaderAndCountsOnly) {
    RefAnimCAT* r = NewCATRecord();
    // An empty record still has its two fixed references.
    EXPECT_EQ(r->NumRefs(), 2);
    const auto chunks = ChunkList(SaveBytes(r));
    ASSERT_EQ(chunks.size(), 3u);
    // With no layers, limbs or created names, only the header chunk, a fixed-size chunk of 38 and
    // a fixed-size chunk of 8 are written.
    EXPECT_EQ(chunks[0].first, 0x29);
    EXPECT_EQ(chunks[1], (std::pair<USHORT, ULONG>{0x2a, 38}));
    EXPECT_EQ(chunks[2], (std::pair<USHORT, ULONG>{0x36, 8}));
    r->MaybeAutoDelete();
}

TEST_F(CATRecordDataTest, ReferencesShiftWithTheLayersAndLimbs) {
    RefAnimCAT* r = FullRecord();
    // Slots 0 and 1 are fixed, slots 2 and 3 belong to the layers' path nodes, and slots 4 and 5
    // to the limb controllers.
    ASSERT_EQ(r->NumRefs(), 2 + 2 + 2);
    EXPECT_EQ(r->GetReference(2), nullptr) << "the absolute layer has no path node";
    EXPECT_EQ(r->GetReference(3), pathNode);
    EXPECT_EQ(r->GetReference(4), leftArm) << "the first limb after the layers";
    EXPECT_EQ(r->GetReference(5), nullptr);
    EXPECT_EQ(r->GetReference(6), nullptr) << "past the last limb";
    // A slot past the end ignores the replacement and leaves the reference count unchanged.
    r->ReplaceReference(9, leftArm);
    EXPECT_EQ(r->GetReference(9), nullptr);
    EXPECT_EQ(r->NumRefs(), 6);
    // The record depends on a layer path node but not on a limb controller, and only a path node
    // slot may be transferred.
    EXPECT_TRUE(r->DependsOnAnim(pathNode));
    EXPECT_FALSE(r->DependsOnAnim(leftArm));
    EXPECT_TRUE(r->MayTransferReference(3));
    EXPECT_FALSE(r->MayTransferReference(4));
    EXPECT_FALSE(r->MayTransferReference(1));
    // Clearing the layers moves the limb references down to start right after the fixed slots.
    r->ClearLayers();
    EXPECT_EQ(r->GetReference(2), leftArm) << "the limbs move down";
    r->MaybeAutoDelete();
}

TEST_F(CATRecordDataTest, RecordsAreListedInConstructionOrderWhileTheyLive) {
    // The global list may already hold records from elsewhere, so positions are counted from its
    // size before.
    const int before = CATRecordList().Count();
    RefAnimCAT* a = NewCATRecord();
    RefAnimCAT* b = NewCATRecord();
    ASSERT_EQ(CATRecordList().Count(), before + 2);
    EXPECT_EQ(CATRecordList()[before], a);
    EXPECT_EQ(CATRecordList()[before + 1], b);
    // Deleting a record removes it from the list and keeps the order of the rest.
    a->MaybeAutoDelete();
    ASSERT_EQ(CATRecordList().Count(), before + 1);
    EXPECT_EQ(CATRecordList()[before], b);
    b->MaybeAutoDelete();
    EXPECT_EQ(CATRecordList().Count(), before);
}

TEST_F(CATRecordDataTest, ChunksOfEveryKindAndBack) {
    RefAnimCAT* r = FullRecord();
    const auto bytes = SaveBytes(r);
    // The header chunk, then one chunk per layer, one per limb, and one chunk for each of the two
    // created-name lists.
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<USHORT>{0x29, 0x2a, 0x36, 0x2b, 0x2b, 0x2c, 0x2c, 0x2d, 0x2e}));

    RefAnimCAT* back = NewCATRecord();
    ASSERT_EQ(LoadBytes(back, bytes), IO_OK);
    EXPECT_EQ(back->NumLayers(), 2);
    EXPECT_EQ(back->NumLimbs(), 2);
    EXPECT_EQ(back->NumRefs(), 6);
    EXPECT_EQ(back->overriddenParams, r->overriddenParams);
    EXPECT_EQ(back->CATUnits, 1.0000001f);
    EXPECT_EQ(back->LengthAxis, 1);
    EXPECT_EQ(back->rigNodeCount, 12);
    EXPECT_EQ(back->boneCount, 9);
    EXPECT_EQ(back->Layer(0).name, WStr(L"Base"));
    EXPECT_EQ(back->Layer(0).color[0], 0.5f);
    const CATLayer& motion = back->Layer(1);
    EXPECT_EQ(motion.type, CATLayerCATMotion);
    EXPECT_EQ(motion.numSubLayers, 2);
    EXPECT_EQ(motion.walkMode, 1);
    ASSERT_EQ(motion.notWeldedBranches.size(), 2u);
    ASSERT_EQ(motion.notWeldedBranches[1].Count(), 3);
    EXPECT_EQ(motion.notWeldedBranches[1][2], WStr(L"Twist"));
    EXPECT_EQ(back->Limb(0).hasIKTarget, 1);
    EXPECT_EQ(back->Limb(1).hasUpNode, 1);
    ASSERT_EQ(back->createdIKTargets.Count(), 1);
    EXPECT_EQ(*back->createdIKTargets[0], WStr(L"HubArmLArm"));
    EXPECT_EQ(*back->createdUpNodes[0], WStr(L"HubLegRLeg"));
    // Saving what was loaded gives byte-for-byte the same data.
    EXPECT_EQ(SaveBytes(back), bytes) << "the same bytes again";
    r->MaybeAutoDelete();
    back->MaybeAutoDelete();
}

// Bad forms. A chunk cut short is a load error that leaves no layer behind; a bad count or a
// branch path that does not hold what it counts is skipped with a listener line, and the rest
// of the record loads (a layer keeps its slot, so the references that follow stay in place).
TEST_F(CATRecordDataTest, BadChunksAreLoadErrorsAndBadCountsAreSkipped) {
    // The argument goes into the second field, the layer count. Every other field is zero.
    const auto header = [](int layers) {
        return Join({{0, 0},
                     Int32(layers),
                     Int32(0),
                     Int32(0),
                     {0, 0},
                     Int32(0),
                     {0, 0},
                     Int32(0),
                     Int32(0),
                     Int32(0),
                     Int32(0)});
    };
    const auto values = Join({Int32(1), Int32(0), Int32(0), Int32(0), Int32(0), Int32(0), {3}});
    // Sub-layer count, one byte, an int, then the branch count: the field order the motion chunk
    // is read in.
    const auto motion = [](std::int32_t subLayers, std::int32_t branches) {
        return Join({Int32(subLayers), {0}, Int32(0), Int32(branches)});
    };
    // A branch chunk holds a name count followed by the given content, so a count larger than the
    // names present can be tested.
    const auto branch = [](std::int32_t names, std::vector<std::uint8_t> content) {
        return Bytes({{0x33, Join({Int32(names), content})}});
    };
    const auto name = Bytes({{0x34, {'A', 0, 0, 0}}});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        IOResult result;
        int layers;
        bool skipped; // a listener line tells of a skipped entry
    };
    // Every case starts from an empty record. "second layer bad" shows that an error in a later
    // layer removes the earlier good one too.
    const Case cases[] = {
        {"header", Bytes({{0x2a, header(0)}}), IO_OK, 0, false},
        {"negative layer count", Bytes({{0x2a, header(-1)}}), IO_OK, 0, true},
        {"huge layer count", Bytes({{0x2a, header(0x7fffffff)}}), IO_OK, 0, false},
        {"short header", Bytes({{0x2a, Int32(0)}}), IO_ERROR, 0, false},
        {"short counts", Bytes({{0x36, Int32(0)}}), IO_ERROR, 0, false},
        {"layer values cut", Bytes({{0x2b, Bytes({{0x30, Int32(1)}})}}), IO_ERROR, 0, false},
        {"layer", Bytes({{0x2b, Bytes({{0x30, values}, {0x31, motion(1, 1)}})}}), IO_OK, 1, false},
        {"second layer bad",
         Bytes({{0x2b, Bytes({{0x30, values}})}, {0x2b, Bytes({{0x31, Int32(0)}})}}), IO_ERROR, 0,
         false},
        {"branch", Bytes({{0x2b, Bytes({{0x32, branch(1, name)}})}}), IO_OK, 1, false},
        {"branch with fewer names than counted", Bytes({{0x2b, Bytes({{0x32, branch(3, name)}})}}),
         IO_OK, 1, true},
        {"branch with a negative count", Bytes({{0x2b, Bytes({{0x32, branch(-2, {})}})}}), IO_OK, 1,
         true},
        {"branch without its inner chunk", Bytes({{0x2b, Bytes({{0x32, {}}})}}), IO_OK, 1, true},
        {"a negative branch count", Bytes({{0x2b, Bytes({{0x31, motion(1, -1)}})}}), IO_OK, 1,
         true},
        {"too many sub-layers", Bytes({{0x2b, Bytes({{0x31, motion(0x7fffffff, 0)}})}}), IO_OK, 1,
         true},
        {"negative sub-layers", Bytes({{0x2b, Bytes({{0x31, motion(-3, 0)}})}}), IO_OK, 1, true},
        {"limb flags cut", Bytes({{0x2c, Bytes({{0x35, Int32(1)}})}}), IO_ERROR, 0, false},
        {"unknown chunks", Bytes({{0x77, Int32(5)}, {0x2b, Bytes({{0x66, Int32(1)}})}}), IO_OK, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring printed;
        // The listener sink is captured only around the load and restored before any check, so a
        // failing check cannot leave it redirected.
        auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { printed += t; });
        RefAnimCAT* r = NewCATRecord();
        EXPECT_EQ(LoadBytes(r, c.bytes), c.result);
        maxscript::SetListenerSink(previous);
        EXPECT_EQ(r->NumLayers(), c.layers);
        // After any load, good or bad, the references stay at the two fixed slots plus one per
        // layer and one per limb.
        EXPECT_EQ(r->NumRefs(), 2 + r->NumLayers() + r->NumLimbs());
        EXPECT_EQ(printed.find(L"skipped") != std::wstring::npos, c.skipped) << printed.c_str();
        for (int i = 0; i < r->NumLayers(); ++i) {
            // A kept layer's sub-layer count stays within 0 to 1024, whatever the file said.
            EXPECT_GE(r->Layer(i).numSubLayers, 0);
            EXPECT_LE(r->Layer(i).numSubLayers, 1024);
            for (const NamePath& path : r->Layer(i).notWeldedBranches)
                EXPECT_GT(path.Count(), 0) << "no path of a bad count is kept";
        }
        r->MaybeAutoDelete();
    }
}

TEST_F(CATRecordDataTest, ACloneTakesEveryStoredValue) {
    RefAnimCAT* r = FullRecord();
    RemapDir* remap = host::NewRemapDir();
    // The remap directory is deleted right after the clone. Everything checked below belongs to
    // the copy itself.
    auto* copy = static_cast<RefAnimCAT*>(r->Clone(*remap));
    remap->DeleteThis();
    // The clone writes the same chunks as the original, yet it holds the path node as a reference
    // but no limb controllers, and owns separate strings for the created names.
    EXPECT_EQ(SaveBytes(copy), SaveBytes(r)) << "every saved value, in the same chunks";
    EXPECT_EQ(copy->LayerPathNode(1), pathNode) << "the path node as its own reference";
    EXPECT_EQ(copy->LimbControl(0), nullptr) << "limbs without their controllers";
    EXPECT_EQ(copy->CATUnits, r->CATUnits);
    EXPECT_EQ(copy->layerIndexB, r->layerIndexB);
    EXPECT_NE(copy->createdIKTargets[0], r->createdIKTargets[0]) << "its own strings";
    copy->MaybeAutoDelete();
    r->MaybeAutoDelete();
}

TEST_F(CATRecordDataTest, LayerMethodTexts) {
    struct Row {
        const wchar_t* read;
        BYTE type;
        const wchar_t* written;
    };
    // Reading accepts only the spaced forms such as "Relative Local", while writing produces the
    // unspaced ones. So the written "RelativeLocal", like the empty text, reads back as 0.
    const Row rows[] = {
        {L"Absolute", 0, L"Absolute"},
        {L"Relative Local", 1, L"RelativeLocal"},
        {L"Relative World", 2, L"RelativeWorld"},
        {L"CATMotion", 3, L"CATMotion"},
        {L"RelativeLocal", 0, L"Absolute"},
        {L"", 0, L"Absolute"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CATLayerTypeFromText(WStr(row.read)), row.type) << row.read;
        EXPECT_EQ(CATLayerMethodText(row.type), WStr(row.written)) << row.read;
    }
    // An unknown type number is written as "Absolute".
    EXPECT_EQ(CATLayerMethodText(7), WStr(L"Absolute"));
}

TEST_F(CATRecordDataTest, ALimbWithoutTheCATInterfacesHasNoName) {
    // A controller without the CAT interfaces and a null pointer both give an empty name.
    EXPECT_EQ(CATLimbName(leftArm), WStr());
    EXPECT_EQ(CATLimbName(nullptr), WStr());
}

TEST_F(CATRecordDataTest, TheDebugText) {
    RefAnimCAT* r = NewCATRecord();
    // With nothing stored, each heading is empty and the overridden params read "none, ".
    EXPECT_EQ(CATText(r), L"\n\nCAT Layers: \n\nCAT Limbs: \n\nCreated IKTargets: \n\nCreated "
                          L"UpNodes: \n\nOverridden Params: none, ");
    r->MaybeAutoDelete();

    r = FullRecord();
    // The path node is cleared and the limbs are replaced by one with no controller, so the text
    // shows "PathNode:0", "control: Undefined" and "name: None". The two bits set in FullRecord
    // are listed as "layers, CATUnits, ".
    r->SetLayerPathNode(1, nullptr);
    r->ClearLimbs();
    r->AppendLimb({1, 0, {}}, nullptr);
    const std::wstring expected =
        L"\n\nCAT Layers: "
        L"\n\nLayer #0\n name:Base\n enabled:1\n type:0\n color:(0.500000,0.000000,0.000000)"
        L"\n removeDisp0\n transformNodeOn:0"
        L"\n\nLayer #1\n name:Walk\n enabled:0\n type:3\n color:(0.000000,0.000000,0.000000)"
        L"\n removeDisp0\n transformNodeOn:0"
        L"\n numSubLayers:2\n walkMode:1\n PathNode:0\n stepMasks:1\n notWeldedBranches:\n"
        L"  A, B, \n  Limbs, LLeg, Twist, \n"
        L"\n\nCAT Limbs: \nLimb #0, control: Undefined, name: None, hasIKTarget: 1, hasUpNode: 0"
        L"\n\nCreated IKTargets: \nHubArmLArm"
        L"\n\nCreated UpNodes: \nHubLegRLeg"
        L"\n\nOverridden Params: layers, CATUnits, ";
    EXPECT_EQ(CATText(r), expected);
    r->MaybeAutoDelete();
}

} // namespace
