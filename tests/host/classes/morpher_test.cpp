// The Morpher modifier through its library: 100 channels with first-generation blocks as
// references and sub-animatables, targets and progressive targets (258 when they change),
// settings (80), and the channels saved and read back.

#include <gtest/gtest.h>

#include <vector>

#include "sdk/chunkbuffer.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/morpher.h"
#include "sdk/refmessages.h"
#include "sdk/scenehost.h"
#include "sdk/standardclasses.h"

namespace {

class Log : public ReferenceMaker {
public:
    explicit Log(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Log() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m,
                               BOOL) override {
        messages.push_back(m);
        return REF_SUCCEED;
    }
    ReferenceTarget* target = nullptr;
    std::vector<RefMessage> messages;

protected:
    void SetReference(int, RefTargetHandle t) override { target = t; }
};

class MorpherTest : public ::testing::Test {
protected:
    void SetUp() override { host::test::ResetSceneForTest(); }
    void TearDown() override { host::test::ResetSceneForTest(); }
    Modifier* NewMorpher() {
        return dynamic_cast<Modifier*>(
            static_cast<Animatable*>(host::CreateInstance(SCLASS_OSMODIFIER, MORPHER_CLASS_ID)));
    }
    INode* NewNode(const wchar_t* name) {
        auto* obj = static_cast<Object*>(host::CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID));
        INode* n = GetCOREInterface()->CreateObjectNode(obj, name);
        return n;
    }
};

TEST_F(MorpherTest, HundredChannelsWithBlocksAsReferencesAndSubAnimatables) {
    Modifier* m = NewMorpher();
    ASSERT_NE(m, nullptr);
    MaxMorphModifier morph(m);
    ASSERT_TRUE(morph.IsValidMorphModifier());
    EXPECT_EQ(morph.NumMorphChannels(), 100);
    EXPECT_EQ(m->NumRefs(), 100);
    EXPECT_EQ(m->NumSubs(), 100);
    for (int i : {0, 99}) {
        ASSERT_NE(m->GetReference(i), nullptr);
        EXPECT_EQ(m->GetReference(i)->SuperClassID(), SCLASS_PARAMBLOCK);
        EXPECT_EQ(m->SubAnim(i), m->GetReference(i));
    }
    EXPECT_FALSE(MaxMorphModifier(nullptr).IsValidMorphModifier());
    EXPECT_EQ(MaxMorphModifier(nullptr).GetMorphChannel(3).NumProgressiveMorphTargets(), 0);
    m->DeleteMe();
}

TEST_F(MorpherTest, TargetsChangeTheStructureAndSettingsTheValues) {
    Modifier* m = NewMorpher();
    Log log(m);
    INode* a = NewNode(L"a");
    INode* b = NewNode(L"b");
    MaxMorphChannel ch = MaxMorphModifier(m).GetMorphChannel(2);
    EXPECT_EQ(ch.GetMorphTarget(), nullptr);
    host::AddMorphTarget(m, 2, a);
    host::AddMorphTarget(m, 2, b);
    EXPECT_EQ(log.messages, (std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED,
                                                     REFMSG_SUBANIM_STRUCTURE_CHANGED}));
    EXPECT_EQ(ch.GetMorphTarget(), a);
    EXPECT_EQ(ch.NumProgressiveMorphTargets(), 2);
    EXPECT_EQ(ch.GetName(true), WStr(L"a")) << "an unnamed channel shows its target's name";
    log.messages.clear();
    ch.SetName(WStr(L"Smile"), true);
    ch.SetActive(false);
    ch.SetProgressiveMorphTension(0.25f);
    ch.SetProgressiveMorphWeight(1, 40.0f);
    EXPECT_EQ(log.messages, std::vector<RefMessage>(4, REFMSG_CHANGE));
    EXPECT_EQ(ch.GetName(true), WStr(L"Smile"));
    EXPECT_FALSE(ch.IsActive());
    EXPECT_EQ(ch.GetProgressiveMorphTension(), 0.25f);
    EXPECT_EQ(ch.GetProgressiveMorphWeight(1), 40.0f);
    EXPECT_EQ(ch.GetProgressiveMorphWeight(5), 0.0f) << "no such target";

    host::ChunkWriter w;
    ASSERT_EQ(m->Save(&w), IO_OK);
    const std::vector<std::uint8_t> bytes = w.TakeBytes();
    Modifier* loaded = NewMorpher();
    host::ChunkReader r(bytes);
    ASSERT_EQ(loaded->Load(&r), IO_OK);
    MaxMorphChannel back = MaxMorphModifier(loaded).GetMorphChannel(2);
    EXPECT_EQ(back.NumProgressiveMorphTargets(), 2) << "the targets' nodes come as references";
    EXPECT_EQ(back.GetName(true), WStr(L"Smile"));
    EXPECT_EQ(back.GetProgressiveMorphWeight(1), 40.0f);
    EXPECT_EQ(loaded->NumRefs(), 102);

    log.messages.clear();
    host::DeleteMorphChannel(m, 2);
    EXPECT_EQ(log.messages, std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED});
    EXPECT_EQ(ch.NumProgressiveMorphTargets(), 0);
    EXPECT_EQ(m->NumRefs(), 100);
    loaded->DeleteMe();
    m->DeleteMe();
}

// A dependent that puts an undo record of its own while it hears of a new structure, as the
// plug-in's records do; the record notes the target count of channel 0 when it is undone.
class StructureMark : public Log {
public:
    using Log::Log;
    RefResult NotifyRefChanged(const Interval& i, RefTargetHandle t, PartID& p, RefMessage m,
                               BOOL b) override {
        if (m == REFMSG_SUBANIM_STRUCTURE_CHANGED && theHold.Holding()) theHold.Put(new Mark(this));
        return Log::NotifyRefChanged(i, t, p, m, b);
    }
    std::vector<int> countsAtUndo;

private:
    struct Mark : RestoreObj {
        explicit Mark(StructureMark* owner) : owner(owner) {}
        void Restore(int) override {
            owner->countsAtUndo.push_back(MaxMorphModifier(static_cast<Modifier*>(owner->target))
                                              .GetMorphChannel(0)
                                              .NumProgressiveMorphTargets());
        }
        void Redo() override {}
        StructureMark* owner;
    };
};

TEST_F(MorpherTest, TargetEditsAreUndoneAndRedoneAfterWhatDependentsRecordedOfThem) {
    Modifier* m = NewMorpher();
    INode* a = NewNode(L"a");
    INode* b = NewNode(L"b");
    host::ClearUndoBuffer();
    StructureMark mark(m);
    MaxMorphChannel ch = MaxMorphModifier(m).GetMorphChannel(0);
    theHold.Begin();
    host::AddMorphTarget(m, 0, a);
    theHold.Accept(L"build");
    theHold.Begin();
    host::AddMorphTarget(m, 0, b);
    ch.SetProgressiveMorphWeight(1, 40.0f);
    theHold.Accept(L"progressive");
    theHold.Begin();
    host::DeleteMorphChannel(m, 0);
    theHold.Accept(L"delete");
    EXPECT_EQ(ch.NumProgressiveMorphTargets(), 0);
    EXPECT_EQ(m->NumRefs(), 100);

    mark.messages.clear();
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ch.NumProgressiveMorphTargets(), 2) << "the deleted channel is back";
    EXPECT_EQ(ch.GetMorphTarget(), a);
    EXPECT_EQ(ch.GetName(true), WStr(L"a"));
    EXPECT_EQ(ch.GetProgressiveMorphWeight(1), 40.0f) << "settings come back with the channel";
    EXPECT_EQ(m->GetReference(101), b);
    EXPECT_EQ(mark.messages, std::vector<RefMessage>{REFMSG_SUBANIM_STRUCTURE_CHANGED});
    ASSERT_TRUE(host::Undo());
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ch.NumProgressiveMorphTargets(), 0);
    EXPECT_EQ(ch.GetMorphTarget(), nullptr);
    EXPECT_EQ(ch.GetName(true), WStr(L"-empty-")) << "the name it took from the node goes too";
    EXPECT_EQ(m->NumRefs(), 100);
    // Each dependent's record of an edit is undone while the edit still shows.
    EXPECT_EQ(mark.countsAtUndo, (std::vector<int>{0, 2, 1}));

    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(ch.GetMorphTarget(), a);
    EXPECT_EQ(ch.GetName(true), WStr(L"a"));
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(ch.NumProgressiveMorphTargets(), 2);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(ch.NumProgressiveMorphTargets(), 0);
    host::ClearUndoBuffer();
    m->DeleteMe();
}

} // namespace
