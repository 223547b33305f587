// The helper object as the records use it: its references and the records' Helper, the
// parameter block "TorvanesHelper_Parameters", the record services (node and material records,
// node records for nodes that records make, the nodes to delete, the RefAnim list and the
// collect stamp), the scene answers (name, prefix, scene root, nesting), the dependency query,
// and the RefAnim records' links to their helper.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/classids.h"
#include "core/codes.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "helper_fixture.h"
#include "maxscript/maxscript.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "sdk/assetuser.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/scenehost.h"
#include "sdk/uirecorder.h"

namespace {

// A maker that notes the messages its target sends.
class Listener : public ReferenceMaker {
public:
    explicit Listener(ReferenceTarget* target) { ReplaceReference(0, target); }
    ~Listener() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target_; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        messages.push_back(message);
        return REF_STOP;
    }
    std::vector<RefMessage> messages;

protected:
    void SetReference(int, RefTargetHandle t) override { target_ = t; }

private:
    ReferenceTarget* target_ = nullptr;
};

class HelperServices : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTorvanes();
        host::test::ResetSceneForTest();
        host::test::SetFailWhenUnanswered(true);
        helper = NewHelper(L"Ref");
    }
    void TearDown() override {
        SetOperationState(OpIdle);
        host::test::ResetSceneForTest();
        host::test::SetFailWhenUnanswered(false);
        host::test::ClearUi();
    }
    TorvanesHelper* NewHelper(const wchar_t* name) {
        auto* h = static_cast<TorvanesHelper*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
        helperNode = ip->CreateObjectNode(h, name);
        return h;
    }
    IParamBlock2* Block() { return helper->GetParamBlock(0); }
    INode* Dummy(const wchar_t* name) { return ip->CreateObjectNode(host::NewDummyObject(), name); }
    std::vector<std::wstring> ToDelete() {
        std::vector<std::wstring> out;
        for (int i = 0; i < helper->GetNodesToDelete().Count(); ++i)
            out.push_back(helper->GetNodesToDelete()[i]->str());
        return out;
    }

    Interface13* ip = GetCOREInterface13();
    TorvanesHelper* helper = nullptr;
    INode* helperNode = nullptr;
};

// ---- The parameter block ----

using Default = std::variant<int, const wchar_t*, std::monostate>;

struct ParamRow {
    ParamID id;
    const wchar_t* name;
    int type;
    Default value;
    StringResID label;
};

const ParamRow kParams[] = {
    {0, L"Active", TYPE_BOOL, 1, 47},
    {1, L"FileName", TYPE_FILENAME, L"", 5},
    {2, L"ProxyFileName", TYPE_FILENAME, L"", 208},
    {3, L"UseProxyInViewport", TYPE_BOOL, 0, 16},
    {4, L"UseProxyInRender", TYPE_BOOL, 0, 17},
    {5, L"UseNamePrefix", TYPE_BOOL, 0, 54},
    {6, L"PersistRef", TYPE_BOOL, 0, 51},
    {7, L"ReloadIfChanged", TYPE_BOOL, 0, 52},
    {8, L"SelectedInManager", TYPE_BOOL, 1, 67},
    {9, L"", TYPE_REFTARG, std::monostate{}, 130},
    {10, L"", TYPE_BOOL, 0, 80},
    {11, L"Overlay", TYPE_BOOL, 0, 131},
    // The declared default 1 becomes 0 when the block is attached: ReloadIfChanged is off.
    {12, L"PersistReloadType", TYPE_INT, 0, 158},
};

TEST_F(HelperServices, ANewHelperHasItsParameterBlockAndNothingElse) {
    EXPECT_EQ(helper->NumRefs(), 2);
    IParamBlock2* block = Block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(helper->GetReference(0), block);
    EXPECT_EQ(helper->GetReference(1), nullptr);
    EXPECT_EQ(helper->GetReference(2), nullptr);
    EXPECT_EQ(helper->GetReference(-1), nullptr);
    EXPECT_EQ(helper->NumSubs(), 1);
    EXPECT_EQ(helper->SubAnim(3), block);
    EXPECT_EQ(helper->SubAnimName(0), WStr(L"pblock"));
    EXPECT_EQ(helper->NumParamBlocks(), 1);
    EXPECT_EQ(helper->GetParamBlockByID(0), block);
    EXPECT_EQ(helper->GetParamBlockByID(1), nullptr);
    EXPECT_EQ(WStr(block->GetDesc()->int_name), WStr(L"TorvanesHelper_Parameters"));
    EXPECT_EQ(block->GetDesc(), GetTorvanesHelperParamsDesc());
    EXPECT_EQ(block->GetDesc()->dlg_template, 101);
    EXPECT_EQ(block->GetDesc()->title, 4);

    ASSERT_EQ(block->NumParams(), 13);
    for (const ParamRow& row : kParams) {
        SCOPED_TRACE(row.id);
        const ParamDef& def = block->GetParamDef(row.id);
        EXPECT_EQ(WStr(def.int_name), WStr(row.name));
        EXPECT_EQ(def.type, row.type);
        EXPECT_EQ(def.local_name, row.label);
        EXPECT_EQ((def.flags & P_TRANSIENT) != 0, row.id == kHelperActive);
        if (const int* i = std::get_if<int>(&row.value)) {
            EXPECT_EQ(block->GetInt(row.id), *i);
        }
        if (const wchar_t* const* s = std::get_if<const wchar_t*>(&row.value)) {
            EXPECT_EQ(WStr(block->GetStr(row.id)), WStr(*s));
        }
    }
    EXPECT_EQ(block->GetParamDef(kHelperFileName).file_types, 8);
    EXPECT_EQ(block->GetParamDef(kHelperProxyFileName).asset_type_id, 7);
}

TEST_F(HelperServices, AnAttachedBlockGetsAPersistReloadTypeThatMatchesReloadIfChanged) {
    struct Case {
        int reloadIfChanged;
        int type;
        int expected;
    } cases[] = {{1, 0, 1},
                 {0, 1, 0},
                 {1, 1, 1},
                 {0, 2, 2},
                 {1, 2, 2},
                 // Outside the three policies (a damaged scene): the nearest one.
                 {0, 3, 2},
                 {1, 3, 2},
                 {1, -4, 1},
                 {0, -4, 0},
                 {0, 1000, 2}};
    for (const Case& c : cases) {
        IParamBlock2* block = CreateParameterBlock2(GetTorvanesHelperParamsDesc(), helper);
        // As a scene file gives the values: without the accessor.
        helper->SetAccessorEnabled(0);
        block->SetValue(kHelperReloadIfChanged, 0, c.reloadIfChanged);
        block->SetValue(kHelperPersistReloadType, 0, c.type);
        helper->SetAccessorEnabled(1);
        helper->ReplaceReference(0, block);
        EXPECT_EQ(block->GetInt(kHelperPersistReloadType), c.expected)
            << c.reloadIfChanged << " " << c.type;
    }
}

// ---- Records ----

TEST_F(HelperServices, RecordsInTheHelpersSlotsHaveItAsTheirHelper) {
    INode* box = Dummy(L"Box");
    Mtl* wood = static_cast<Mtl*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID)));
    RefNode* node = helper->AddRefNode(box);
    helper->AddRefMaterial(wood);
    ASSERT_EQ(helper->NumRefNodes(), 1);
    ASSERT_EQ(helper->NumRefMaterials(), 1);
    EXPECT_EQ(helper->NumRefs(), 4);
    EXPECT_EQ(helper->GetReference(2), node);
    EXPECT_EQ(helper->GetRefNode(0), node);
    RefMaterial* material = helper->GetRefMaterial(0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(helper->GetReference(3), material);
    EXPECT_EQ(material->GetTarget(), wood);
    EXPECT_EQ(node->GetHelper(), helper);
    EXPECT_EQ(material->GetHelper(), helper);
    EXPECT_EQ(helper->GetRefNode(1), nullptr);
    EXPECT_EQ(helper->GetRefMaterial(-1), nullptr);

    // A record that leaves its slot has no helper; the one that enters has this one.
    node->SetAFlag(A_LOCK_TARGET);
    auto* replacement = new RefNode(Dummy(L"Other"), nullptr);
    helper->ReplaceReference(2, replacement);
    EXPECT_EQ(node->GetHelper(), nullptr);
    EXPECT_EQ(replacement->GetHelper(), helper);
    node->ClearAFlag(A_LOCK_TARGET);
    node->DeleteMe();
}

TEST_F(HelperServices, ANodeMadeByARecordGetsANodeRecordOnce) {
    INode* bone = Dummy(L"Bone");
    Listener listener(bone);
    RefNode* record = helper->AddRefNodeForNode(bone, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetNodeName(), WStr(L"Bone"));
    EXPECT_EQ(record->TestOverrideFlags(OvrName), 0u);
    EXPECT_EQ(GetRefNodeOf(bone), record);
    EXPECT_EQ(helper->GetRefNode(0), record);
    EXPECT_NE(std::find(listener.messages.begin(), listener.messages.end(), RefMsgRefNodeAdded),
              listener.messages.end());
    EXPECT_EQ(helper->AddRefNodeForNode(bone, nullptr), nullptr);
    EXPECT_EQ(helper->AddRefNodeForNode(nullptr, nullptr), nullptr);
    EXPECT_EQ(helper->NumRefNodes(), 1);
}

// A helper made a node of a reference would be deleted by its unload, which dismisses the
// helper's reference (its own: the unload again, without end).
TEST_F(HelperServices, NoHelperIsMadeANodeOfAReference) {
    INode* own = helperNode;
    NewHelper(L"Other");
    for (INode* given : {own, helperNode}) {
        std::wstring printed;
        auto previous = maxscript::SetListenerSink([&](const std::wstring& t) { printed += t; });
        EXPECT_EQ(helper->AddRefNodeForNode(given, nullptr), nullptr) << given->GetName();
        maxscript::SetListenerSink(previous);
        EXPECT_EQ(GetRefNodeOf(given), nullptr) << given->GetName();
        EXPECT_NE(printed.find(std::wstring(L"helper ") + given->GetName()), std::wstring::npos)
            << std::string(printed.begin(), printed.end());
    }
    EXPECT_EQ(helper->NumRefNodes(), 0);
}

TEST_F(HelperServices, ANamedNodeRecordKeepsTheNameAcrossReloads) {
    INode* bone = Dummy(L"Bone001");
    theHold.Begin();
    RefNode* record = helper->AddRefNodeForNode(bone, L"Bone_L");
    theHold.Accept(L"Add");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetNodeName(), WStr(L"Bone_L"));
    EXPECT_EQ(record->GetLocalName(), WStr(L"Bone_L"));
    EXPECT_EQ(record->TestOverrideFlags(OvrName), OvrName);
    EXPECT_EQ(WStr(bone->GetName()), WStr(L"Bone001")) << "the node keeps its name until a reload";
    // What a reload applies: the local name, without a prefix.
    record->SetName(WStr());
    EXPECT_EQ(WStr(bone->GetName()), WStr(L"Bone_L"));
    // The node a reload hands the record takes the name when the overrides are applied.
    INode* reloaded = Dummy(L"Bone001");
    record->Update(reloaded);
    EXPECT_EQ(record->GetNode(), reloaded);
    EXPECT_EQ(WStr(reloaded->GetName()), WStr(L"Bone_L"));
}

TEST_F(HelperServices, DeletedNodesAreNotedAndForgottenUndoably) {
    RefNode* a = helper->AddRefNode(Dummy(L"a"));
    RefNode* b = helper->AddRefNode(Dummy(L"b"));
    theHold.Begin();
    helper->MarkRefNodeDeleted(a);
    theHold.Accept(L"Delete");
    EXPECT_EQ(ToDelete(), (std::vector<std::wstring>{L"a"}));
    EXPECT_EQ(helper->NumRefNodes(), 2);
    EXPECT_EQ(helper->GetRefNode(0), nullptr);
    EXPECT_EQ(helper->GetRefNode(1), b);
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ToDelete(), std::vector<std::wstring>{});
    EXPECT_EQ(helper->GetRefNode(0), a);
    ASSERT_TRUE(host::Redo());
    EXPECT_EQ(ToDelete(), (std::vector<std::wstring>{L"a"}));

    // A record the helper does not hold changes nothing.
    auto* stranger = new RefNode(Dummy(L"stranger"), nullptr);
    helper->MarkRefNodeDeleted(stranger);
    EXPECT_EQ(ToDelete(), (std::vector<std::wstring>{L"a"}));
    stranger->DeleteMe();

    helper->MarkRefNodeDeleted(b);
    EXPECT_EQ(ToDelete(), (std::vector<std::wstring>{L"a", L"b"}));
    theHold.Begin();
    helper->RemoveNodeToDelete(L"a");
    theHold.Accept(L"Forget");
    EXPECT_EQ(ToDelete(), (std::vector<std::wstring>{L"b"}));
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(ToDelete(), (std::vector<std::wstring>{L"a", L"b"}));

    // A node record made for a node of a deleted name takes the name off the list.
    helper->AddRefNodeForNode(Dummy(L"b"), nullptr);
    EXPECT_EQ(ToDelete(), (std::vector<std::wstring>{L"a"}));
    helper->AddRefNodeForNode(Dummy(L"c"), L"a");
    EXPECT_EQ(ToDelete(), std::vector<std::wstring>{});
}

TEST_F(HelperServices, TheRefAnimListAndTheCollectStamp) {
    auto* r1 = new RefAnim;
    auto* r2 = new RefAnim;
    helper->AppendRefAnim(r1);
    helper->AppendRefAnim(r2);
    helper->AppendRefAnim(r1);
    ASSERT_EQ(helper->GetRefAnims().Count(), 3);
    EXPECT_EQ(helper->GetRefAnims()[2], r1);
    helper->ClearRefAnims();
    EXPECT_EQ(helper->GetRefAnims().Count(), 0);
    const int stamp = helper->GetCollectStamp();
    helper->IncrementCollectStamp();
    EXPECT_EQ(helper->GetCollectStamp(), stamp + 1);
    r1->DeleteThis();
    r2->DeleteThis();
}

// ---- Scene answers ----

TEST_F(HelperServices, TheNameAndThePrefixComeFromTheHelpersNode) {
    EXPECT_EQ(helper->GetNodeName(), WStr(L"Ref"));
    EXPECT_EQ(helper->GetNamePrefix(), WStr());
    Block()->SetValue(kHelperUseNamePrefix, 0, 1);
    EXPECT_EQ(helper->GetNamePrefix(), WStr(L"Ref"));
    helperNode->SetName(L"Street");
    EXPECT_EQ(helper->GetNamePrefix(), WStr(L"Street"));

    RefNode* record = helper->AddRefNode(Dummy(L"Box"));
    EXPECT_EQ(record->GetNamePrefix(), WStr(L"Street"));
    EXPECT_EQ(record->IsPersistRef(), 0);
    Block()->SetValue(kHelperPersistRef, 0, 1);
    EXPECT_EQ(record->IsPersistRef(), 1);
}

TEST_F(HelperServices, AHelperOutsideTheScenesHierarchyIsNested) {
    INode* group = Dummy(L"group");
    INode* sub = Dummy(L"sub");
    sub->AttachChild(helperNode, FALSE);
    group->AttachChild(sub, FALSE);
    EXPECT_EQ(helper->GetSceneRoot(), ip->GetRootNode());
    EXPECT_FALSE(helper->IsNested());
    RefNode* record = helper->AddRefNode(Dummy(L"Box"));
    EXPECT_FALSE(record->IsOutOfScene());

    // A helper under the tree of an external-reference entry, and one without a node.
    INode* root = ip->GetRootNode();
    ASSERT_TRUE(root->AddNewXRefFile(
        MaxSDK::AssetManagement::AssetUser(L"QZTXR", MaxSDK::AssetManagement::kXRefAsset), FALSE,
        TRUE));
    INode* tree = root->GetXRefTree(0);
    TorvanesHelper* hidden = NewHelper(L"Hidden");
    tree->AttachChild(helperNode, FALSE);
    EXPECT_EQ(hidden->GetSceneRoot(), tree);
    EXPECT_TRUE(hidden->IsNested());
    auto* loose = static_cast<TorvanesHelper*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
    EXPECT_EQ(loose->GetSceneRoot(), nullptr);
    EXPECT_TRUE(loose->IsNested());
    loose->DeleteMe();
}

TEST_F(HelperServices, WhileBusyOnlyRecordsWithOverridesAreDependencies) {
    RefNode* plain = helper->AddRefNode(Dummy(L"plain"));
    RefNode* overridden = helper->AddRefNode(Dummy(L"overridden"));
    overridden->SetOverrideFlags(OvrWireColor, TRUE, FALSE);
    INode* other = Dummy(L"other");
    for (int state : {OpIdle, OpLoad, OpUnload, OpPreSaveCollect, OpPreSaveHold, OpDuplicate}) {
        SCOPED_TRACE(state);
        SetOperationState(state);
        EXPECT_EQ(helper->IsRealDependency(plain) != 0, !IsOperationBusy());
        EXPECT_TRUE(helper->IsRealDependency(overridden));
        EXPECT_TRUE(helper->IsRealDependency(other));
        EXPECT_TRUE(helper->IsRealDependency(nullptr));
    }
    Block()->SetValue(kHelperPersistRef, 0, 1);
    EXPECT_TRUE(helper->IsRealDependency(plain));
}

// ---- The RefAnim records' links ----

TEST_F(HelperServices, ARefAnimReachesItsHelperThroughItsOwner) {
    RefNode* record = helper->AddRefNode(Dummy(L"Box"));
    auto* r = new RefAnim;
    record->AppendRefAnim(r);
    EXPECT_EQ(r->GetHelper(), helper);
    r->RegisterWithHelper();
    ASSERT_EQ(helper->GetRefAnims().Count(), 1);
    EXPECT_EQ(helper->GetRefAnims()[0], r);
    helper->IncrementCollectStamp();
    EXPECT_EQ(r->GetHelperStamp(), helper->GetCollectStamp());
    EXPECT_FALSE(r->IsOwnerPersistRef());
    Block()->SetValue(kHelperPersistRef, 0, 1);
    EXPECT_TRUE(r->IsOwnerPersistRef());

    INode* target = Dummy(L"Target");
    RefNode* made = r->AddRefNodeForNode(target, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetHelper(), helper);
    helper->MarkRefNodeDeleted(made);
    EXPECT_EQ(helper->GetNodesToDelete().Count(), 1);
    r->RemoveNodeToDelete(L"Target");
    EXPECT_EQ(helper->GetNodesToDelete().Count(), 0);

    // Without an owner, or with an owner without helper: null, 0 or nothing.
    auto* loose = new RefAnim;
    EXPECT_EQ(loose->GetHelper(), nullptr);
    EXPECT_EQ(loose->GetHelperStamp(), 0);
    EXPECT_FALSE(loose->IsOwnerPersistRef());
    EXPECT_EQ(loose->AddRefNodeForNode(Dummy(L"x"), nullptr), nullptr);
    loose->RemoveNodeToDelete(L"x");
    loose->RegisterWithHelper();
    EXPECT_EQ(helper->GetRefAnims().Count(), 1);
    auto* alone = new RefBase(FALSE);
    alone->AppendRefAnim(loose);
    EXPECT_EQ(loose->GetHelper(), nullptr);
    EXPECT_EQ(loose->GetHelperStamp(), 0);
    alone->DeleteMe();
}

} // namespace
