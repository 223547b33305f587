#include "merge_fixture.h"

#include <algorithm>
#include <string>
#include <unistd.h>

#include "core/codes.h"
#include "core/opstate.h"
#include "helper/TorvanesHelper.h"
#include "records/OperationStateScope.h"
#include "refanim/RefAnim.h"
#include "sdk/notify.h"

namespace recordstest {

namespace {

void AddSubtree(INode* node, std::vector<INode*>& out) {
    for (int i = 0; i < node->NumberOfChildren(); ++i) {
        INode* child = node->GetChildNode(i);
        out.push_back(child);
        AddSubtree(child, out);
    }
}

} // namespace

std::vector<INode*> SceneNodes() {
    std::vector<INode*> nodes;
    AddSubtree(GetCOREInterface()->GetRootNode(), nodes);
    return nodes;
}

void MergeFixture::TearDown() {
    if (!file.empty()) std::filesystem::remove(file);
    RecordsFixture::TearDown();
}

void MergeFixture::SaveReferencedFile() {
    static int serial = 0;
    const std::wstring name =
        L"merge-" + std::to_wstring(getpid()) + L"-" + std::to_wstring(++serial) + L".max";
    file = std::filesystem::path(ip->GetDir(APP_TEMP_DIR)) / name;
    ASSERT_TRUE(ip->SaveToFile(file.wstring().c_str()));
    ip->ResetScene(TRUE);
}

std::vector<INode*> MergeFixture::MergeFile() {
    const std::vector<INode*> before = SceneNodes();
    EXPECT_TRUE(ip->MergeFromFile(file.wstring().c_str()));
    std::vector<INode*> merged;
    for (INode* node : SceneNodes())
        if (std::find(before.begin(), before.end(), node) == before.end()) merged.push_back(node);
    return merged;
}

void MergeFixture::Load() {
    if (!helper) helper = NewHelper(L"Ref");
    {
        OperationStateScope state(OpLoad);
        for (INode* node : MergeFile())
            helper->AddRefNode(node);
    }
    BroadcastNotification(OperationEndNotification);
}

void MergeFixture::Reload() {
    CollectRecords();
    DeleteMergedNodes();
    LoadAgain();
}

void MergeFixture::CollectRecords() {
    OperationStateScope state(OpUnload);
    for (int i = 0; i < helper->NumRefNodes(); ++i)
        if (RefNode* record = helper->GetRefNode(i)) record->Recollect();
}

void MergeFixture::DeleteMergedNodes() {
    OperationStateScope state(OpUnload);
    std::vector<INode*> leaving;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (record && record->GetNode() && !record->HasLocalDependents())
            leaving.push_back(record->GetNode());
    }
    for (INode* node : leaving)
        ip->DeleteNode(node);
}

void MergeFixture::LoadAgain() {
    {
        OperationStateScope state(OpLoad);
        helper->ClearRefAnims();
        for (INode* node : MergeFile()) {
            RefNode* waiting = nullptr;
            for (int i = 0; i < helper->NumRefNodes() && !waiting; ++i) {
                RefNode* record = helper->GetRefNode(i);
                if (record && !record->IsNodeLoaded() &&
                    record->GetNodeName() == WStr(node->GetName()))
                    waiting = record;
            }
            if (waiting)
                waiting->Update(node);
            else
                helper->AddRefNode(node);
        }
        // As the helper's load does once every record has its node.
        const Tab<RefAnim*> records = helper->GetRefAnims();
        for (int i = 0; i < records.Count(); ++i)
            if (records[i]) records[i]->AfterOverride();
    }
    BroadcastNotification(OperationEndNotification);
}

RefNode* MergeFixture::RecordOf(const wchar_t* name) {
    if (!helper) return nullptr;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (record && record->GetNodeName() == WStr(name)) return record;
    }
    return nullptr;
}

INode* MergeFixture::NodeOf(const wchar_t* name) {
    RefNode* record = RecordOf(name);
    return record ? record->GetNode() : nullptr;
}

} // namespace recordstest
