// The standard lights through GenLight's numbered slots (one table of slots, kinds and script
// names): what each setting sends, undo, the projector map, the colour and multiplier in the
// light's parameter block, copies, saving, and scenes saved before the map and the block were
// kept.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/genlight.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "sdk/trackedclasses.h"
#include "support/message_listener.h"

namespace {

GenLight* MakeLight(const Class_ID& id) {
    return dynamic_cast<GenLight*>(host::NewStandardLight(id));
}

using Heard = testsupport::MessageListener;

class LightSlotsTest : public ::testing::Test {
protected:
    void SetUp() override { host::test::ResetSceneForTest(); }
    void TearDown() override {
        host::ClearUndoBuffer();
        host::test::ResetSceneForTest();
    }
};

TEST_F(LightSlotsTest, TheSlotTable) {
    std::set<int> bits;
    std::set<std::wstring> names;
    int switches = 0;
    for (const GenLightSlot& s : kGenLightSlots) {
        bits.insert(s.bit);
        names.insert(s.scriptName);
        if (s.kind == GenLightSlotKind::Switch) ++switches;
    }
    EXPECT_EQ(bits.size(), 16u);
    EXPECT_EQ(*bits.begin(), 0x0001);
    EXPECT_EQ(*bits.rbegin(), 0x8000);
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(switches, 12);
    for (const GenLightSlot& s : kGenLightSlots) {
        if (s.bit == 0x0080) {
            EXPECT_EQ(s.kind, GenLightSlotKind::SwitchWithSecond);
        }
        if (s.bit == 0x0200) {
            EXPECT_EQ(s.kind, GenLightSlotKind::IntSwitch);
        }
        if (s.bit == 0x4000 || s.bit == 0x8000) {
            EXPECT_EQ(s.kind, GenLightSlotKind::Int);
        }
    }
}

TEST_F(LightSlotsTest, EverySlotSendsItsPartAndIsUndone) {
    for (const Class_ID& id :
         {Class_ID(0x1011, 0), Class_ID(0x1012, 0), Class_ID(0x32375fcc, 0x0b025cf0)}) {
        GenLight* light = MakeLight(id);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(AsGenLight(light), light);
        Heard log(light);
        for (const GenLightSlot& s : kGenLightSlots) {
            SCOPED_TRACE(s.bit);
            const int before = light->GetLightSetting(s.bit);
            const int value = s.kind == GenLightSlotKind::Int ? 7 : (before ? 0 : 1);
            log.Clear();
            theHold.Begin();
            light->SetLightSetting(s.bit, value, 1);
            theHold.Accept(L"setting");
            EXPECT_EQ(light->GetLightSetting(s.bit), value);
            const PartID part = s.bit == 0x0004 ? PART_ALL : PART_LIGHT_SETTINGS;
            ASSERT_EQ(log.heard.size(), 1u);
            EXPECT_EQ(log.heard[0], (std::pair<RefMessage, PartID>{REFMSG_CHANGE, part}));
            ASSERT_TRUE(host::Undo());
            EXPECT_EQ(light->GetLightSetting(s.bit), before);
            EXPECT_EQ(log.heard.size(), 2u) << "undo tells again";
        }
        EXPECT_EQ(light->GetLightSetting(0x0001), light->GetUseLight() ? 1 : 0);
        host::ClearUndoBuffer();
    }
}

TEST_F(LightSlotsTest, TheProjectorMapIsAReferenceAndItsChangeIsAStructureChange) {
    GenLight* light = MakeLight(Class_ID(0x1012, 0));
    auto* map = static_cast<Texmap*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID)));
    Heard log(light);
    theHold.Begin();
    light->SetProjMap(map);
    theHold.Accept(L"map");
    EXPECT_EQ(light->GetProjMap(), map);
    EXPECT_EQ(light->GetReference(1), map);
    ASSERT_FALSE(log.heard.empty());
    EXPECT_EQ(log.heard.back().first, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(light->GetProjMap(), nullptr);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(light->GetProjMap(), map);

    // Copies and saving keep the settings and the map.
    light->SetLightSetting(0x4000, 3);
    light->SetLightSetting(0x0200, 1);
    ReferenceTarget* copy = CloneRefHierarchy(light);
    auto* c = dynamic_cast<GenLight*>(copy);
    EXPECT_EQ(c->GetLightSetting(0x4000), 3);
    EXPECT_NE(c->GetProjMap(), nullptr);
    copy->MaybeAutoDelete();

    host::ChunkWriter writer;
    ASSERT_EQ(light->Save(&writer), IO_OK);
    auto* loaded = MakeLight(Class_ID(0x1012, 0));
    host::ChunkReader reader(writer.Bytes());
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    EXPECT_EQ(loaded->GetLightSetting(0x4000), 3);
    EXPECT_EQ(loaded->GetLightSetting(0x0200), 1);
    EXPECT_EQ(loaded->NumRefs(), 2) << "the block's and the map's places";
    loaded->MaybeAutoDelete();
    host::ClearUndoBuffer();
}

// As in the host, the colour and the multiplier are parameters of the light's block, its
// reference and sub-animatable 0: a change is undoable, reaches the light's dependents as the
// light's own change, and copies have blocks of their own.
TEST_F(LightSlotsTest, TheColourAndMultiplierAreTheBlocksParameters) {
    GenLight* light = MakeLight(Class_ID(0x1014, 0));
    auto* block = dynamic_cast<IParamBlock*>(light->GetReference(0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(light->NumSubs(), 1);
    EXPECT_EQ(light->SubAnim(0), block);
    EXPECT_EQ(light->SubAnimName(0), WStr(L"Parameters"));
    EXPECT_EQ(light->SubNumToRefNum(0), 0);
    EXPECT_EQ(WStr(block->GetParamName(0)), WStr(L"rgb"));
    EXPECT_EQ(WStr(block->GetParamName(1)), WStr(L"multiplier"));
    EXPECT_TRUE(block->IsAnimatable(0) && block->IsAnimatable(1));
    EXPECT_EQ(light->GetIntensity(0), 1.0f);
    EXPECT_EQ(light->GetRGBColor(0), Point3(1, 1, 1));

    Heard log(light);
    theHold.Begin();
    light->SetIntensity(0, 2.5f);
    light->SetRGBColor(0, Point3(1, 0.5f, 0));
    theHold.Accept(L"light");
    EXPECT_EQ(block->GetFloat(1), 2.5f);
    EXPECT_EQ(block->GetPoint3(0), Point3(1, 0.5f, 0));
    ASSERT_EQ(log.heard.size(), 2u) << "each change passes through the light";
    EXPECT_EQ(log.heard[0].first, REFMSG_CHANGE);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(light->GetIntensity(0), 1.0f);
    EXPECT_EQ(light->GetRGBColor(0), Point3(1, 1, 1));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(light->GetIntensity(0), 2.5f);

    ReferenceTarget* copy = CloneRefHierarchy(light);
    auto* c = dynamic_cast<LightObject*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(copy->GetReference(0), block);
    EXPECT_EQ(c->GetIntensity(0), 2.5f);
    c->SetIntensity(0, 4.0f);
    EXPECT_EQ(light->GetIntensity(0), 2.5f) << "the copy's block is its own";
    copy->MaybeAutoDelete();
    host::ClearUndoBuffer();
}

// Lights of scenes saved before the map or the block was kept number their references as they
// were saved while the references come back; once the load ends they take the current numbers
// and a block with their saved colour and multiplier.
TEST_F(LightSlotsTest, AnOlderLightTakesTheCurrentLayoutWhenItsLoadEnds) {
    struct Case {
        const char* name;
        bool mapKept;
    };
    for (const Case& c : {Case{"list from 0", false}, Case{"map 0, list from 1", true}}) {
        SCOPED_TRACE(c.name);
        INode* box = GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), L"box");
        auto* map = static_cast<Texmap*>(static_cast<Animatable*>(
            GetCOREInterface()->CreateInstance(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID)));
        host::ChunkWriter writer;
        writer.BeginChunk(0x0100);
        const int count = 1;
        const ULONG flags = ExclList::ILLUM;
        writer.Write(&count, sizeof(count), nullptr);
        writer.Write(&flags, sizeof(flags), nullptr);
        writer.EndChunk();
        writer.BeginChunk(0x0120);
        const float plain[5] = {3.0f, 0.25f, 0.5f, 0.75f, 0.0f};
        writer.Write(plain, sizeof(plain), nullptr);
        writer.EndChunk();
        if (c.mapKept) {
            writer.BeginChunk(0x0140);
            const DWORD one = 1;
            writer.Write(&one, sizeof(one), nullptr);
            writer.EndChunk();
        }
        GenLight* loaded = MakeLight(OMNI_LIGHT_CLASS_ID);
        host::ChunkReader reader(writer.Bytes());
        ASSERT_EQ(loaded->Load(&reader), IO_OK);
        const int first = c.mapKept ? 1 : 0;
        ASSERT_EQ(loaded->NumRefs(), first + 1);
        if (c.mapKept) host::RestoreReference(loaded, 0, map);
        host::RestoreReference(loaded, first, box);
        EXPECT_EQ((*loaded->GetExclList())[0], box);
        EXPECT_EQ(loaded->NumSubs(), 0) << "no block while the references come back";
        EXPECT_EQ(loaded->GetIntensity(0), 3.0f);

        reader.RunPostLoadCallbacks();
        ASSERT_EQ(loaded->NumRefs(), 3);
        auto* block = dynamic_cast<IParamBlock*>(loaded->GetReference(0));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetFloat(1), 3.0f);
        EXPECT_EQ(block->GetPoint3(0), Point3(0.25f, 0.5f, 0.75f));
        EXPECT_EQ(loaded->GetReference(1), c.mapKept ? map : nullptr);
        EXPECT_EQ(loaded->GetProjMap(), c.mapKept ? map : nullptr);
        EXPECT_EQ(loaded->GetReference(2), box);
        EXPECT_EQ((*loaded->GetExclList())[0], box);
        EXPECT_TRUE(loaded->GetExclList()->TestFlag(ExclList::ILLUM));
        loaded->GetExclList()->AddNode(
            GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), L"more"));
        EXPECT_EQ(loaded->NumRefs(), 4);
        EXPECT_EQ(loaded->GetReference(0), block) << "the list grows behind the block";
        loaded->SetProjMap(map);
        EXPECT_EQ(loaded->GetReference(1), map);
        loaded->GetExclList()->RemoveAllNodes();
        loaded->MaybeAutoDelete();
        host::ClearUndoBuffer();
    }
}

} // namespace
