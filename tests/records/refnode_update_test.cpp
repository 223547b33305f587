// Node records across a reload: Update moves a record onto the newly merged node of its name,
// finds its tracked animatables again, re-applies the overrides (busy, on the new node) and
// snapshots the new node; an old node that stayed for its local dependents hands them over and
// goes, and locally added modifiers that were released stay on top of the new base object.

#include "core/codes.h"
#include "merge_fixture.h"
#include "probe_refanim.h"
#include "records/OperationStateScope.h"
#include "sdk/derivedobject.h"
#include "sdk/iparamb2.h"
#include "sdk/standardclasses.h"
#include "watcher.h"

namespace {

using namespace recordstest;

class RefNodeUpdateTest : public MergeFixture {
protected:
    void TearDown() override {
        for (ReferenceTarget* t : kept_)
            t->DeleteMe();
        MergeFixture::TearDown();
    }
    INode* NewBox(const wchar_t* name, float length) {
        auto* box = static_cast<Object*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_GEOMOBJECT, BOX_CLASS_ID)));
        box->GetParamBlock(0)->SetValue(BOX_LENGTH, 0, length);
        return ip->CreateObjectNode(box, name);
    }
    static float LengthOf(Object* obj) {
        float v = 0.0f;
        Interval valid = FOREVER;
        obj->GetParamBlock(0)->GetValue(BOX_LENGTH, 0, v, valid);
        return v;
    }
    Watcher* WatcherOf(ReferenceTarget* target) {
        auto* w = new Watcher;
        w->ReplaceReference(0, target);
        kept_.push_back(w);
        return w;
    }
    int CountNamed(const wchar_t* name) {
        int n = 0;
        for (INode* node : SceneNodes())
            n += WStr(node->GetName()) == WStr(name);
        return n;
    }

    std::vector<ReferenceTarget*> kept_;
};

TEST_F(RefNodeUpdateTest, TheRecordMovesOntoTheNewNodeAndAppliesItsOverrides) {
    NewBox(L"Box", 10.0f);
    NewBox(L"Other", 5.0f);
    SaveReferencedFile();
    Load();
    RefNode* record = RecordOf(L"Box");
    ASSERT_NE(record, nullptr);
    INode* oldNode = record->GetNode();
    oldNode->GetObjectRef()->GetParamBlock(0)->SetValue(BOX_LENGTH, 0, 25.0f);
    ProbeRefAnim* probe = AddProbe(record, {L"Probe"}, {9}, REFANIM_MODIFIED);
    const int withOverrides = [&] {
        int n = 0;
        for (int i = 0; i < record->NumRefAnims(); ++i) {
            auto* r = static_cast<RefAnim*>(record->GetRefAnim(i));
            n += r && r->GetOverriddenState() != 0;
        }
        return n;
    }();

    const std::uint64_t oldSerial = oldNode->HostSerial();
    Reload();
    INode* node = record->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->HostSerial(), oldSerial);
    EXPECT_EQ(record->IsNodeLoaded(), 1);
    EXPECT_EQ(GetRefNodeOf(node), record);
    EXPECT_EQ(CountNamed(L"Box"), 1);
    EXPECT_EQ(RecordOf(L"Other")->GetNode(), ip->GetINodeByName(L"Other"));
    // The local length came back onto the new node's box, whose block the record tracks.
    EXPECT_EQ(LengthOf(node->GetObjectRef()), 25.0f);
    bool blockTracked = false;
    for (int i = 0; i < record->NumRefAnims(); ++i) {
        auto* r = static_cast<RefAnim*>(record->GetRefAnim(i));
        blockTracked |= r && r->GetAnim() == node->GetObjectRef()->GetParamBlock(0) &&
                        r->GetOverriddenState() != 0;
    }
    EXPECT_TRUE(blockTracked);
    // The override ran busy, on the new node; it is over now.
    EXPECT_EQ(probe->overrides, 1);
    EXPECT_EQ(probe->ownerBusy, 1);
    EXPECT_EQ(probe->overrideRoot, node);
    EXPECT_EQ(record->IsBusy(), 0);
    // The records without overrides went before the override; the snapshot is the new node's,
    // and the tracked animatables are found again in it.
    int kept = 0;
    for (int i = 0; i < record->NumRefAnims(); ++i) {
        auto* r = static_cast<RefAnim*>(record->GetRefAnim(i));
        ASSERT_NE(r, nullptr) << i;
        kept += r->GetOverriddenState() != 0;
        // Each record tracks what its path reaches in the new node's tree.
        if (r != probe && r->GetAnim()) {
            Animatable* found = nullptr;
            EXPECT_TRUE(r->GetAnimByPath(node, &found, nullptr, nullptr, nullptr, nullptr)) << i;
            EXPECT_EQ(found, r->GetAnim()) << i;
        }
    }
    EXPECT_EQ(kept, withOverrides);
    ASSERT_TRUE(record->GetSubAnimTree());
    EXPECT_EQ(record->GetSubAnimTree().Anim(), node);
}

TEST_F(RefNodeUpdateTest, AnOldNodeThatStayedHandsOverItsDependentsAndGoes) {
    NewBox(L"Box", 10.0f);
    SaveReferencedFile();
    Load();
    RefNode* record = RecordOf(L"Box");
    INode* oldNode = record->GetNode();
    Watcher* local = WatcherOf(oldNode);

    CollectRecords();
    // Something local depends on the node: the unload keeps it.
    record->SetOverrideFlags(OvrLocalDependents, TRUE, FALSE);
    DeleteMergedNodes();
    ASSERT_EQ(record->GetNode(), oldNode);
    const std::uint64_t oldSerial = oldNode->HostSerial();
    LoadAgain();

    INode* node = record->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->HostSerial(), oldSerial);
    EXPECT_EQ(local->target, node);
    EXPECT_TRUE(local->Heard(RefMsgNodeUpdated));
    EXPECT_EQ(GetRefNodeOf(node), record);
    EXPECT_EQ(CountNamed(L"Box"), 1) << "the old node was deleted";
    EXPECT_EQ(record->GetSubAnimTree().Anim(), node);
}

TEST_F(RefNodeUpdateTest, ReleasedLocalModifiersStayOnTopOfTheNewBaseObject) {
    NewBox(L"Box", 10.0f);
    SaveReferencedFile();
    Load();
    RefNode* record = RecordOf(L"Box");
    INode* oldNode = record->GetNode();
    // A cloth simulation takes the object-space stack over: the records let it go, and the
    // stack below the node is the user's from then on (two levels of local modifiers).
    record->ReleaseOSModifiers();
    auto* bend = static_cast<Modifier*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    auto* twist = static_cast<Modifier*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID)));
    IDerivedObject* lower = CreateDerivedObject(oldNode->GetObjectRef());
    lower->AddModifier(bend);
    IDerivedObject* upper = CreateDerivedObject(lower);
    upper->AddModifier(twist);
    oldNode->SetObjectRef(upper);
    ASSERT_FALSE(record->TestOverrideFlags(OvrOSStackWhole));

    CollectRecords();
    ASSERT_TRUE(record->HasLocalDependents());
    DeleteMergedNodes();
    const std::vector<INode*> merged = MergeFile();
    ASSERT_EQ(merged.size(), 1u);
    INode* node = merged[0];
    Object* newBase = node->GetObjectRef();
    {
        OperationStateScope state(OpLoad);
        record->Update(node);
    }
    EXPECT_EQ(record->GetNode(), node);
    EXPECT_EQ(node->GetObjectRef(), upper);
    EXPECT_EQ(upper->GetObjRef(), lower);
    EXPECT_EQ(lower->GetObjRef(), newBase);
    EXPECT_EQ(lower->GetModifier(0), bend);
    EXPECT_EQ(CountNamed(L"Box"), 1);
}

TEST_F(RefNodeUpdateTest, UpdatingOntoItsOwnNodeKeepsTheNode) {
    INode* box = NewBox(L"Box", 10.0f);
    auto* record = new RefNode(box, nullptr);
    kept_.push_back(record);
    record->Update(box);
    EXPECT_EQ(record->GetNode(), box);
    EXPECT_EQ(ip->GetINodeByName(L"Box"), box);
    EXPECT_EQ(record->IsNodeLoaded(), 1);
    record->Update(nullptr);
    EXPECT_EQ(record->GetNode(), box) << "no node to move to changes nothing";
}

TEST_F(RefNodeUpdateTest, AFailedOverrideIsReportedWithTheStepAndPutsTheRecordOutOfPlay) {
    NewBox(L"Box", 10.0f);
    SaveReferencedFile();
    Load();
    RefNode* record = RecordOf(L"Box");
    ProbeRefAnim* probe = AddProbe(record, {L"Probe"}, {9}, REFANIM_MODIFIED);
    probe->failOverride = true;
    CollectRecords();
    DeleteMergedNodes();
    const std::vector<INode*> merged = MergeFile();
    ASSERT_EQ(merged.size(), 1u);

    OperationStateScope state(OpLoad);
    try {
        record->Update(merged[0]);
        FAIL() << "the update must fail";
    } catch (const MAXException& e) {
        const std::wstring text = e.message.data();
        EXPECT_EQ(text.rfind(L"Error Updating RefNode\n", 0), 0u) << text;
        EXPECT_NE(text.find(L"\nLastOperation: Cleaned"), std::wstring::npos) << text;
        EXPECT_NE(text.find(L"Error Overriding RefAnim"), std::wstring::npos) << text;
        EXPECT_NE(text.find(L"broken controller"), std::wstring::npos) << text;
    }
    EXPECT_EQ(record->GetNode(), nullptr);
    EXPECT_EQ(record->IsNodeLoaded(), 0);
    EXPECT_EQ(record->IsBusy(), 0);
}

TEST_F(RefNodeUpdateTest, TheNodeLevelOverridesComeBackOnTheNewNode) {
    NewBox(L"Box", 10.0f);
    SaveReferencedFile();
    Load();
    RefNode* record = RecordOf(L"Box");
    record->SetLocalName(WStr(L"Mine"));
    record->WireColor = 0x00102030;
    record->SetOverrideFlags(OvrName | OvrNameNoPrefix | OvrWireColor, TRUE, FALSE);
    Reload();
    INode* node = record->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(WStr(node->GetName()), WStr(L"Mine"));
    EXPECT_EQ(node->GetWireColor(), 0x00102030u);
}

} // namespace
