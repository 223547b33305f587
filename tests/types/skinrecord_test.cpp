// The Skin record: the snapshot taken when the modifier is first opened in the command panel,
// and the comparison at collect that marks a changed skin Modified.

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../records/records_fixture.h"
#include "core/opstate.h"
#include "records/RefNode.h"
#include "sdk/derivedobject.h"
#include "sdk/hold.h"
#include "sdk/iskin.h"
#include "sdk/modifier.h"
#include "sdk/refmessages.h"
#include "sdk/scenehost.h"
#include "support/record_paths.h"
#include "types/RefAnimSkin.h"

namespace {

using testsupport::Names;
using testsupport::Numbers;

// Tests how RefAnimSkin takes a snapshot of a skin's bone list and per-vertex weights and compares
// it with the live skin at a collect. On the first opening of the skin in the command panel, the
// record takes the snapshot. At a later collect, if the skin no longer matches, the record is
// marked REFANIM_MODIFIED. FakeSkin serves its bones and weights from public vectors through the
// ISkin and ISkinContextData calls, so a test changes the skin by editing those vectors. The
// fixture's Open, Close and Collect helpers drive the panel and the operation state, and tests
// call them in open, close, change, collect order.
struct Assignment {
    int bone;
    float weight;
};

// A skin of the tests' own: a bone list and the weights of one skinned node.
class FakeSkin : public OSModifier, public ISkin, public ISkinContextData {
public:
    Class_ID ClassID() override { return Class_ID(0x95c723, 0x15666); }
    void GetClassName(WStr& s, bool) const override { s = L"Skin"; }
    using OSModifier::GetInterface;
    // Only I_SKIN is answered here and every other ID goes to OSModifier, so the record reaches
    // the bone and weight calls through the ISkin pointer.
    void* GetInterface(ULONG id) override {
        return id == I_SKIN ? static_cast<ISkin*>(this) : OSModifier::GetInterface(id);
    }
    int GetNumBones() override { return static_cast<int>(bones.size()); }
    // A negative index or one past the end gives nullptr rather than reading outside the vector.
    INode* GetBone(int i) override {
        return i >= 0 && i < GetNumBones() ? bones[static_cast<std::size_t>(i)] : nullptr;
    }
    // Weights are served only for the node stored in skinned, so Build must set skinned before the
    // record asks for context data; any other node gets nullptr.
    ISkinContextData* GetContextInterface(INode* node) override {
        return node == skinned ? this : nullptr;
    }
    int GetNumPoints() override { return static_cast<int>(weights.size()); }
    // Neither v nor j is range-checked here, so callers must keep v below GetNumPoints() and j
    // below GetNumAssignedBones(v).
    int GetNumAssignedBones(int v) override {
        return static_cast<int>(weights[static_cast<std::size_t>(v)].size());
    }
    int GetAssignedBone(int v, int j) override {
        return weights[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)].bone;
    }
    float GetBoneWeight(int v, int j) override {
        return weights[static_cast<std::size_t>(v)][static_cast<std::size_t>(j)].weight;
    }

    std::vector<INode*> bones;
    // One inner vector per vertex, each listing that vertex's bone assignments in order.
    std::vector<std::vector<Assignment>> weights;
    // The only node whose weights GetContextInterface returns.
    INode* skinned = nullptr;
};

// The fixture owns no object directly: the skin goes into the derived object and the record is
// appended to the node record. Its pointers are reassigned each time Build runs.
class SkinRecordTest : public recordstest::RecordsFixture {
public:
    using RecordsFixture::Dummy;

protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        // Build runs after the base setup because it needs ip and NewHelper from the fixture.
        Build();
    }
    // The skinned node, its bones and the records.
    void Build() {
        skin = new FakeSkin();
        IDerivedObject* dobj = CreateDerivedObject(host::NewDummyObject());
        // The skin is added to the derived object before the node is created, so the node already
        // carries it when the node record is made.
        dobj->AddModifier(skin, nullptr, 0);
        node = ip->CreateObjectNode(dobj, L"body");
        skin->skinned = node;
        boneA = Dummy(L"a");
        boneB = Dummy(L"b");
        skin->bones = {boneA, boneB};
        // Vertex 0 has bone 0 at weight 1.0, and vertex 1 splits evenly between bones 0 and 1 at
        // 0.5 each; the comparison cases below change single entries of this table.
        skin->weights = {{{0, 1.0f}}, {{0, 0.5f}, {1, 0.5f}}};
        TorvanesHelper* helper = NewHelper(L"h");
        nodeRecord = helper->AddRefNodeForNode(node, nullptr);
        // The record is made directly for the skin, with the name path Mods/Skin and the numbers 2
        // and 1, then appended so the node record holds and notifies it.
        record = static_cast<RefAnimSkin*>(nodeRecord->CreateRefAnim(
            0x30018, skin, Names({L"Mods", L"Skin"}), Numbers({2, 1}), 0));
        nodeRecord->AppendRefAnim(record);
    }
    // The state goes back to idle and the undo buffer is emptied before the base teardown, so a
    // test that stopped mid-operation or left held entries does not pass them on.
    void TearDown() override {
        SetOperationState(OpIdle);
        host::ClearUndoBuffer();
        RecordsFixture::TearDown();
    }
    // Making the skin the current edit object is the opening that the record reacts to.
    void Open() { ip->SetCurEditObject(skin); }
    // Switching the panel to create mode ends the edit of the skin.
    void Close() { ip->SetCommandPanelTaskMode(TASK_MODE_CREATE); }
    // The comparison is expected to run only while an operation such as OpUnload is in progress.
    // Going back to idle afterwards keeps later openings from being treated as made during an
    // operation.
    void Collect() {
        SetOperationState(OpUnload);
        record->Collect(node);
        SetOperationState(OpIdle);
    }

public:
    FakeSkin* skin = nullptr;
    INode* node = nullptr;
    INode* boneA = nullptr;
    INode* boneB = nullptr;
    RefNode* nodeRecord = nullptr;
    RefAnimSkin* record = nullptr;
};

TEST_F(SkinRecordTest, TheFirstOpeningTakesTheSnapshot) {
    // A new record starts with its capture pending and clears it on the first opening that takes
    // the snapshot.
    EXPECT_EQ(record->GetCaptureOnEdit(), 1);
    Open();
    EXPECT_EQ(record->GetCaptureOnEdit(), 0);
    EXPECT_EQ(record->GetEditing(), 1);
    EXPECT_EQ(record->GetEditedSinceCollect(), 1);
    EXPECT_EQ(record->GetBones(), (std::vector<INode*>{boneA, boneB}));
    ASSERT_EQ(record->GetWeights().size(), 2u);
    EXPECT_EQ(record->GetWeights()[1].size(), 2u);
    EXPECT_EQ(record->GetWeights()[1][1].bone, 1);
    Close();
    EXPECT_EQ(record->GetEditing(), 0) << "243 arrives while the skin is still current";
    // A second opening keeps the first snapshot.
    skin->bones.push_back(Dummy(L"c"));
    // Bone c was added before this second opening, yet the snapshot still has the two bones it
    // took first.
    Open();
    EXPECT_EQ(record->GetBones().size(), 2u);
}

// Without an opening the capture stays pending, so the collect has no snapshot and leaves the
// state at 0 even though the weight changed.
TEST_F(SkinRecordTest, ANeverOpenedSkinIsNeverCompared) {
    skin->weights[0][0].weight = 0.25f;
    Collect();
    EXPECT_EQ(record->GetOverriddenState(), 0);
}

TEST_F(SkinRecordTest, AnOpeningDuringAnOperationOrUndoTakesNothing) {
    // The opening happens during OpLoad, so the capture stays pending and editing stays 0.
    SetOperationState(OpLoad);
    Open();
    SetOperationState(OpIdle);
    EXPECT_EQ(record->GetCaptureOnEdit(), 1);
    EXPECT_EQ(record->GetEditing(), 0);
}

TEST_F(SkinRecordTest, TheComparisonAtCollect) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(SkinRecordTest&)> change;
        bool modified;
    };
    // Each row changes one aspect of the bones or weights after the snapshot. Only the "nothing"
    // row is expected to stay unmarked, with EditedSinceCollect back at 0.
    const std::vector<Case> cases = {
        {"nothing", [](SkinRecordTest&) {}, false},
        {"a bone added", [](SkinRecordTest& t) { t.skin->bones.push_back(t.Dummy(L"c")); }, true},
        {"a bone removed", [](SkinRecordTest& t) { t.skin->bones.pop_back(); }, true},
        {"bones reordered",
         [](SkinRecordTest& t) { std::swap(t.skin->bones[0], t.skin->bones[1]); }, true},
        {"another bone", [](SkinRecordTest& t) { t.skin->bones[1] = t.Dummy(L"c"); }, true},
        {"a vertex more", [](SkinRecordTest& t) { t.skin->weights.push_back({}); }, true},
        {"an assignment more",
         [](SkinRecordTest& t) {
             // Vertex 0 goes from one assignment to two even though the added weight is 0, and
             // this count change alone is expected to mark the skin.
             t.skin->weights[0].push_back({1, 0.0f});
         },
         true},
        {"another bone index", [](SkinRecordTest& t) { t.skin->weights[1][1].bone = 0; }, true},
        {"another weight", [](SkinRecordTest& t) { t.skin->weights[1][0].weight = 0.6f; }, true},
        {"a NaN weight", [nan](SkinRecordTest& t) { t.skin->weights[0][0].weight = nan; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the scene and the records so that changes from earlier rows do not
        // accumulate into the snapshot.
        host::test::ResetSceneForTest();
        Build();
        Open();
        Close();
        c.change(*this);
        Collect();
        EXPECT_EQ(record->GetOverriddenState(), c.modified ? REFANIM_MODIFIED : 0);
        EXPECT_EQ(record->GetEditedSinceCollect(), c.modified ? 1 : 0);
    }
}

// NaN compares unequal to itself, so a snapshot holding a NaN weight is expected to mark the skin
// even with nothing changed.
TEST_F(SkinRecordTest, ASnapshotWithANaNDiffersFromItself) {
    skin->weights[0][0].weight = std::numeric_limits<float>::quiet_NaN();
    Open();
    Close();
    Collect();
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
}

TEST_F(SkinRecordTest, ACollectWhileStillOpenComparesAgainNextTime) {
    Open();
    // A collect while the skin is still open does not compare and leaves EditedSinceCollect at 1,
    // so the weight changed afterwards is caught at the next collect.
    Collect();
    EXPECT_EQ(record->GetEditedSinceCollect(), 1);
    EXPECT_EQ(record->GetOverriddenState(), 0);
    skin->weights[1][0].weight = 0.75f;
    Close();
    Collect();
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
}

TEST_F(SkinRecordTest, TheMarkIsUndoable) {
    Open();
    Close();
    skin->weights[1][0].weight = 0.75f;
    // The collect runs inside a hold, so the mark it sets becomes part of the accepted undo entry
    // and Undo and Redo toggle it.
    theHold.Begin();
    Collect();
    theHold.Accept(L"collect");
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
    host::Undo();
    EXPECT_EQ(record->GetOverriddenState(), 0);
    host::Redo();
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
}

// An edit made in the open modifier with undo on is compared at its change message: marked at
// once, the mark goes with the edit's undo, even after a collect (a save) in between.
TEST_F(SkinRecordTest, AnUndoableEditIsMarkedAtOnceAndItsUndoLeavesNoMark) {
    // The buffer is cleared first so that the Undo below reverts only the weights hold.
    host::ClearUndoBuffer();
    Open();
    theHold.Begin();
    skin->weights[1][0].weight = 0.75f;
    // The change message makes the open record compare at once, inside the hold, instead of
    // waiting for a collect.
    skin->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    theHold.Accept(L"weights");
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);
    Close();
    EXPECT_EQ(record->GetEditing(), 0) << "the end of the edit counts once Modified too";
    Collect();
    EXPECT_EQ(record->GetOverriddenState(), REFANIM_MODIFIED);

    // The host's undo reverts the record's mark; the test then puts the weight back by hand.
    ASSERT_TRUE(host::Undo());
    skin->weights[1][0].weight = 0.5f; // the host's undo of the weights
    EXPECT_EQ(record->GetOverriddenState(), 0);
    Collect();
    EXPECT_EQ(record->GetOverriddenState(), 0) << "the skin is the snapshot again";
    EXPECT_EQ(record->GetEditedSinceCollect(), 0);

    // The file's weights change (a reload); opened again, the skin is compared with them.
    skin->weights[0][0].weight = 0.9f;
    // With the skin back at its snapshot and no edit since the collect, this opening is expected
    // to take a fresh snapshot, so the changed 0.9 weight is not marked.
    Open();
    Close();
    Collect();
    EXPECT_EQ(record->GetOverriddenState(), 0) << "the new snapshot holds the file's weights";
    EXPECT_EQ(record->GetWeights()[0][0].weight, 0.9f);
}

TEST_F(SkinRecordTest, AModifierTheNodeRecordKeepsAStateForTakesNoSnapshot) {
    // Inserting the skin as a modifier with a state in the node record makes GetRefModState
    // nonzero, and such a modifier is expected not to snapshot on opening.
    nodeRecord->InsertOSRefMod(0, skin, 0, 1, nullptr);
    ASSERT_NE(nodeRecord->GetRefModState(skin), 0);
    Open();
    EXPECT_EQ(record->GetCaptureOnEdit(), 1);
    EXPECT_EQ(record->GetEditing(), 0);
}

TEST_F(SkinRecordTest, AClonedRecordStartsWithoutSnapshot) {
    Open();
    RemapDir remap;
    // The copy starts with its capture pending and no bones, whatever the original had captured;
    // the test deletes it itself.
    auto* copy = static_cast<RefAnimSkin*>(remap.CloneRef(record));
    EXPECT_EQ(copy->GetCaptureOnEdit(), 1);
    EXPECT_TRUE(copy->GetBones().empty());
    copy->DeleteThis();
}

} // namespace
