// The standard lights through GenLight's numbered slots (one table of slots, kinds and script
// names): what each setting sends, undo, the projector map, copies, saving, and scenes saved
// before the map was kept.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/genlight.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "sdk/trackedclasses.h"

namespace {

GenLight* MakeLight(const Class_ID& id) {
    return dynamic_cast<GenLight*>(host::NewStandardLight(id));
}

class Heard : public ReferenceMaker {
public:
    explicit Heard(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Heard() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage m,
                               BOOL) override {
        log.push_back({m, part});
        return REF_STOP;
    }
    ReferenceTarget* target = nullptr;
    std::vector<std::pair<RefMessage, PartID>> log;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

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
        Heard heard(light);
        for (const GenLightSlot& s : kGenLightSlots) {
            SCOPED_TRACE(s.bit);
            const int before = light->GetLightSetting(s.bit);
            const int value = s.kind == GenLightSlotKind::Int ? 7 : (before ? 0 : 1);
            heard.log.clear();
            theHold.Begin();
            light->SetLightSetting(s.bit, value, 1);
            theHold.Accept(L"setting");
            EXPECT_EQ(light->GetLightSetting(s.bit), value);
            const PartID part = s.bit == 0x0004 ? PART_ALL : PART_LIGHT_SETTINGS;
            ASSERT_EQ(heard.log.size(), 1u);
            EXPECT_EQ(heard.log[0], (std::pair<RefMessage, PartID>{REFMSG_CHANGE, part}));
            ASSERT_TRUE(host::Undo());
            EXPECT_EQ(light->GetLightSetting(s.bit), before);
            EXPECT_EQ(heard.log.size(), 2u) << "undo tells again";
        }
        EXPECT_EQ(light->GetLightSetting(0x0001), light->GetUseLight() ? 1 : 0);
        host::ClearUndoBuffer();
    }
}

TEST_F(LightSlotsTest, TheProjectorMapIsAReferenceAndItsChangeIsAStructureChange) {
    GenLight* light = MakeLight(Class_ID(0x1012, 0));
    auto* map = static_cast<Texmap*>(static_cast<Animatable*>(
        GetCOREInterface()->CreateInstance(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID)));
    Heard heard(light);
    theHold.Begin();
    light->SetProjMap(map);
    theHold.Accept(L"map");
    EXPECT_EQ(light->GetProjMap(), map);
    EXPECT_EQ(light->GetReference(0), map);
    ASSERT_FALSE(heard.log.empty());
    EXPECT_EQ(heard.log.back().first, REFMSG_SUBANIM_STRUCTURE_CHANGED);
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
    EXPECT_EQ(loaded->NumRefs(), 1) << "the map's place";
    loaded->MaybeAutoDelete();
    host::ClearUndoBuffer();
}

// A scene saved before the map was kept lists the exclusion list from reference 0 on.
TEST_F(LightSlotsTest, AnOlderLightKeepsItsListFromReferenceZero) {
    INode* box = GetCOREInterface()->CreateObjectNode(host::NewDummyObject(), L"box");
    host::ChunkWriter writer;
    writer.BeginChunk(0x0100);
    const int count = 1;
    const ULONG flags = ExclList::ILLUM;
    writer.Write(&count, sizeof(count), nullptr);
    writer.Write(&flags, sizeof(flags), nullptr);
    writer.EndChunk();
    GenLight* loaded = MakeLight(OMNI_LIGHT_CLASS_ID);
    host::ChunkReader reader(writer.Bytes());
    ASSERT_EQ(loaded->Load(&reader), IO_OK);
    ASSERT_EQ(loaded->NumRefs(), 1);
    host::RestoreReference(loaded, 0, box);
    EXPECT_EQ((*loaded->GetExclList())[0], box);
    EXPECT_EQ(loaded->GetProjMap(), nullptr);
    loaded->SetProjMap(nullptr);
    EXPECT_EQ(loaded->NumRefs(), 1) << "an older light keeps no map";
    host::RestoreReference(loaded, 0, nullptr);
    loaded->MaybeAutoDelete();
}

} // namespace
