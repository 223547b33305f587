// The light record: which setting marks what (every mark with undo), the single check of the
// shadow switch, the projector map, what a load shows, the exclusion list's edits at collect,
// the capture of a light the scene file brings back, and its chunks.

#include <gtest/gtest.h>

#include <vector>

#include "core/opstate.h"
#include "maxscript/maxscript.h"
#include "records/records_fixture.h"
#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/genlight.h"
#include "sdk/hold.h"
#include "sdk/mtl.h"
#include "sdk/trackedclasses.h"
#include "types/RefAnimStdLight.h"

namespace recordstest {
namespace {

GenLight* MakeLight() {
    return dynamic_cast<GenLight*>(host::NewStandardLight(Class_ID(0x1012, 0)));
}

class LightRecordTest : public RecordsFixture {
protected:
    void TearDown() override {
        SetOperationState(OpIdle);
        if (theHold.Holding()) theHold.Cancel();
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
};

// Every setting: changed inside an undo step marks its bit and Modified; undo takes both back.
TEST_F(LightRecordTest, EverySettingMarksWithUndo) {
    for (const GenLightSlot& s : kGenLightSlots) {
        SCOPED_TRACE(s.bit);
        GenLight* light = MakeLight();
        auto* r = new RefAnimStdLight();
        r->SetAnim(light);
        EXPECT_EQ(r->GetIsStdLight(), 1);
        const int before = light->GetLightSetting(s.bit);
        const int value = s.kind == GenLightSlotKind::Int ? 5 : (before ? 0 : 1);
        theHold.Begin();
        light->SetLightSetting(s.bit, value, 1);
        theHold.Accept(L"setting");
        EXPECT_EQ(r->GetChangedSettings(), static_cast<DWORD>(s.bit));
        EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED));
        if (s.bit == 0x4000) {
            EXPECT_EQ(r->GetIntSetting1(), 5);
        }
        if (s.bit == 0x8000) {
            EXPECT_EQ(r->GetIntSetting2(), 5);
        }
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(r->GetChangedSettings(), 0u) << "the mark is undone with the edit";
        EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
        host::ClearUndoBuffer();
        r->MaybeAutoDelete();
    }
}

TEST_F(LightRecordTest, TheMapAndOperations) {
    GenLight* light = MakeLight();
    auto* r = new RefAnimStdLight();
    r->SetAnim(light);
    auto* map = static_cast<Texmap*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID)));
    light->SetProjMap(map);
    EXPECT_EQ(r->GetChangedSettings(), RefAnimStdLight::kMapBit);
    EXPECT_EQ(r->GetStoredMap(), map);
    EXPECT_TRUE(r->DependsOnAnim(map));

    r->MaybeAutoDelete();
}

// During an operation only a structure message looks at the settings: a load shows what the
// file or the record itself wrote, which is stored as it is; in another operation a change is
// the user's.
TEST_F(LightRecordTest, ASettingChangedDuringAnOperation) {
    struct Case {
        const char* name;
        int state;
        bool marked;
    };
    const Case cases[] = {{"load", OpLoad, false}, {"layer monitoring", OpRenameAndLayers, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenLight* light = MakeLight();
        auto* r = new RefAnimStdLight();
        r->SetAnim(light);
        SetOperationState(c.state);
        light->SetLightSetting(0x0010, 1);
        EXPECT_EQ(r->GetChangedSettings(), 0u) << "the change message alone checks nothing";
        light->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        SetOperationState(OpIdle);
        EXPECT_EQ(r->GetChangedSettings(), c.marked ? 0x0010u : 0u);
        EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, c.marked);
        EXPECT_NE(r->GetSettingValues() & 0x0010, 0u) << "the value is stored either way";
        r->MaybeAutoDelete();
    }
}

// Without a helper every listed node is one from outside the reference: the record keeps the
// nodes the user added, and what the user did to the list's flags; the order of the entries
// and a node taken off that the user had not added are no edits.
TEST_F(LightRecordTest, ExclusionListEditsAtCollect) {
    struct Case {
        const char* name;
        void (*edit)(ExclList*, INode* a, INode* b, INode* c);
        int added;
        bool flags;
    };
    const Case cases[] = {
        {"unchanged", [](ExclList*, INode*, INode*, INode*) {}, 0, false},
        {"a node added", [](ExclList* l, INode*, INode*, INode* c) { l->AddNode(c); }, 1, false},
        {"a node removed", [](ExclList* l, INode*, INode*, INode*) { l->RemoveNode(0); }, 0, false},
        {"the flags", [](ExclList* l, INode*, INode*, INode*) { l->SetFlag(ExclList::INCLUDE); }, 0,
         true},
        {"the same nodes in another order",
         [](ExclList* l, INode* a, INode* b, INode*) {
             l->RemoveAllNodes();
             l->AddNode(b);
             l->AddNode(a);
         },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        INode* a = Dummy(L"A");
        INode* b = Dummy(L"B");
        INode* added = Dummy(L"C");
        GenLight* light = MakeLight();
        light->GetExclList()->AddNode(a);
        light->GetExclList()->AddNode(b);
        auto* r = new RefAnimStdLight();
        r->SetAnim(light);
        EXPECT_EQ(r->GetExclCount(), 2);
        c.edit(light->GetExclList(), a, b, added);
        for (int round = 0; round < 2; ++round) {
            SetOperationState(OpPreSaveCollect);
            r->Collect(nullptr);
            SetOperationState(OpIdle);
            const bool edited = c.added > 0 || c.flags;
            EXPECT_EQ(static_cast<int>(r->GetAddedNodes().size()), c.added) << "round " << round;
            EXPECT_EQ(r->AreExclFlagsChanged(), c.flags);
            EXPECT_EQ((r->GetChangedSettings() & RefAnimStdLight::kExclBit) != 0, edited);
            EXPECT_EQ(r->TestOverriddenFlag(REFANIM_MODIFIED) != 0, edited);
            EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_LOCDEP)) << "the old light is not kept";
        }
        if (c.added) {
            EXPECT_EQ(r->GetAddedNodes()[0], added);
            EXPECT_TRUE(r->DependsOnAnim(added)) << "the added node is the record's to keep";
            // Taken off again, it is no edit any more.
            light->GetExclList()->RemoveNode(light->GetExclList()->FindNode(added));
            SetOperationState(OpPreSaveCollect);
            r->Collect(nullptr);
            SetOperationState(OpIdle);
            EXPECT_EQ(r->GetReference(2), nullptr);
        }
        r->MaybeAutoDelete();
    }
}

// A record read from a scene captures the list of the light the scene gives it back, so an
// unedited list is no override at the next collect, and a later edit is.
TEST_F(LightRecordTest, ALightTheSceneBringsBackIsCaptured) {
    INode* a = Dummy(L"A");
    GenLight* light = MakeLight();
    light->GetExclList()->AddNode(a);
    auto* saved = new RefAnimStdLight();
    saved->SetAnim(light);
    const auto bytes = SaveBytes(saved);

    auto* r = new RefAnimStdLight();
    host::ChunkReader reader(bytes);
    ASSERT_EQ(r->Load(&reader), IO_OK);
    EXPECT_FALSE(r->IsExclCaptured());
    r->SetOverriddenState(REFANIM_LOCDEP);
    host::RestoreReference(r, 0, light);
    EXPECT_FALSE(r->IsExclCaptured()) << "the light's own references may not be back yet";
    reader.RunPostLoadCallbacks();
    EXPECT_TRUE(r->IsExclCaptured());
    EXPECT_EQ(r->GetExclCount(), 1);
    SetOperationState(OpPreSaveCollect);
    r->Collect(nullptr);
    EXPECT_FALSE(r->TestOverriddenFlag(REFANIM_MODIFIED));
    EXPECT_EQ(r->GetChangedSettings() & RefAnimStdLight::kExclBit, 0u);
    SetOperationState(OpIdle);
    light->GetExclList()->AddNode(Dummy(L"B"));
    SetOperationState(OpPreSaveCollect);
    r->Collect(nullptr);
    SetOperationState(OpIdle);
    EXPECT_TRUE(r->TestOverriddenFlag(REFANIM_MODIFIED)) << "a later edit is found";
    EXPECT_EQ(r->GetAddedNodes().size(), 1u);
    host::RestoreReference(r, 0, nullptr);
    r->MaybeAutoDelete();
    saved->MaybeAutoDelete();
}

TEST_F(LightRecordTest, ExactChunks) {
    GenLight* light = MakeLight();
    auto* r = new RefAnimStdLight();
    r->SetAnim(light);
    light->SetLightSetting(0x0002, 1);
    light->SetLightSetting(0x4000, 9);
    const auto chunks = ChunkList(SaveBytes(r));
    ASSERT_EQ(chunks.size(), 6u) << "no 0x2d, and no 0x2f without a target name";
    EXPECT_EQ(chunks[0].first, REFANIM_BASE_CHUNK);
    EXPECT_EQ(chunks[1], (std::pair<USHORT, ULONG>{0x2a, 4}));
    EXPECT_EQ(chunks[2], (std::pair<USHORT, ULONG>{0x2b, 4}));
    EXPECT_EQ(chunks[3], (std::pair<USHORT, ULONG>{0x2c, 8}));
    EXPECT_EQ(chunks[4], (std::pair<USHORT, ULONG>{0x2e, 4}));
    EXPECT_EQ(chunks[5], (std::pair<USHORT, ULONG>{0x30, 1}));

    auto* l = new RefAnimStdLight();
    const auto bytes = Bytes({{0x2f, {'A', 0, 'i', 0, 'm', 0, 0, 0}},
                              {0x2d, {1, 2, 3, 4}},
                              {0x2a, Int32(0x4002)},
                              {0x2c, Join({Int32(9), Int32(-1)})},
                              {0x30, {0x04}}});
    ASSERT_EQ(LoadBytes(l, bytes), IO_OK);
    ASSERT_TRUE(l->GetTargetName().has_value());
    EXPECT_EQ(*l->GetTargetName(), WStr(L"Aim"));
    EXPECT_EQ(l->GetChangedSettings(), 0x4002u);
    EXPECT_EQ(l->GetIntSetting1(), 9);
    EXPECT_EQ(l->GetIntSetting2(), -1);
    EXPECT_EQ(l->GetLightViews(), 0x04);
    const auto again = ChunkList(SaveBytes(l));
    ASSERT_EQ(again.size(), 7u);
    EXPECT_EQ(again[5].first, 0x2f) << "with a target name";
    l->MaybeAutoDelete();

    auto* bad = new RefAnimStdLight();
    EXPECT_EQ(LoadBytes(bad, Bytes({{0x2c, Int32(3)}})), IO_ERROR) << "a short pair";
    EXPECT_EQ(bad->GetIntSetting1(), 3);
    bad->MaybeAutoDelete();
    r->MaybeAutoDelete();
}

// The exclusion list's edits: written whenever kExclBit is set and read back; a record of a
// scene that kept the whole list instead is told by kExclBit without them; a count of added
// nodes that cannot be right costs those nodes and a listener line, not the rest.
TEST_F(LightRecordTest, TheExclusionEditsChunk) {
    GenLight* light = MakeLight();
    INode* prop = Dummy(L"Prop");
    auto* r = new RefAnimStdLight();
    r->SetAnim(light);
    light->GetExclList()->AddNode(prop);
    light->GetExclList()->SetFlag(ExclList::ILLUM);
    SetOperationState(OpPreSaveCollect);
    r->Collect(nullptr);
    SetOperationState(OpIdle);
    const auto bytes = SaveBytes(r);
    const auto chunks = ChunkList(bytes);
    ASSERT_EQ(chunks.size(), 7u);
    EXPECT_EQ(chunks[6].first, RefAnimStdLight::kExclEditsChunk);

    auto* loaded = new RefAnimStdLight();
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    EXPECT_FALSE(loaded->KeepsWholeExclList());
    EXPECT_TRUE(loaded->AreExclFlagsChanged());
    EXPECT_EQ(loaded->GetLocalExclFlags(), ExclList::ILLUM);
    EXPECT_EQ(loaded->NumRefs(), 3) << "the added node's place";
    host::RestoreReference(loaded, 2, prop);
    EXPECT_EQ(loaded->GetAddedNodes(), std::vector<INode*>{prop});
    host::RestoreReference(loaded, 2, nullptr);
    loaded->MaybeAutoDelete();

    auto* whole = new RefAnimStdLight();
    ASSERT_EQ(LoadBytes(whole, Bytes({{0x2a, Int32(RefAnimStdLight::kExclBit)}})), IO_OK);
    EXPECT_TRUE(whole->KeepsWholeExclList());
    whole->MaybeAutoDelete();

    auto edits = [](std::int32_t count) {
        return Bytes({{0x2a, Int32(RefAnimStdLight::kExclBit)},
                      {RefAnimStdLight::kExclEditsChunk,
                       Join({Bytes({{RefAnimStdLight::kExclAddedNameSub, {'A', 0, 0, 0}},
                                    {RefAnimStdLight::kExclAddedNodesSub, Int32(count)}})})},
                      {0x30, {0x02}}});
    };
    for (std::int32_t count : {-1, RefAnimStdLight::kMaxAddedNodes + 1}) {
        SCOPED_TRACE(count);
        std::wstring printed;
        auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { printed += t; });
        auto* damaged = new RefAnimStdLight();
        EXPECT_EQ(LoadBytes(damaged, edits(count)), IO_OK);
        maxscript::SetListenerSink(previous);
        EXPECT_NE(printed.find(L"RefAnimStdLight"), std::wstring::npos) << "a listener line";
        EXPECT_EQ(damaged->NumRefs(), 2);
        EXPECT_EQ(damaged->GetAddedNames(), std::vector<WStr>{WStr(L"A")}) << "the rest loads";
        EXPECT_EQ(damaged->GetLightViews(), 0x02);
        EXPECT_FALSE(damaged->KeepsWholeExclList());
        damaged->MaybeAutoDelete();
    }
    r->MaybeAutoDelete();
}

} // namespace
} // namespace recordstest
