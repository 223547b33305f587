#include "reload_fixture.h"

#include <unordered_set>

#include "core/exclusions.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/selsets.h"
#include "records/OperationStateScope.h"
#include "sdk/namedsel.h"

namespace recordstest {

void ReloadFixture::SetUp() {
    RecordsFixture::SetUp();
    content = std::make_unique<HostTempFile>(WStr(L"TorvanesContent"), WStr(L".max"));
}

void ReloadFixture::TearDown() {
    SetOperationState(OpIdle);
    RecordsFixture::TearDown();
    content.reset();
}

void ReloadFixture::WriteContent(const std::function<void()>& build) {
    ip->ResetScene(TRUE);
    build();
    ASSERT_TRUE(ip->SaveToFile(content->Path().data()));
    ip->ResetScene(TRUE);
}

std::vector<INode*> ReloadFixture::MergeOnce() {
    std::unordered_set<INode*> before;
    const INodeTab old = CollectDescendants(ip->GetRootNode());
    for (int i = 0; i < old.Count(); ++i)
        before.insert(old[i]);
    EXPECT_TRUE(ip->MergeFromFile(content->Path().data()));
    std::vector<INode*> merged;
    const INodeTab now = CollectDescendants(ip->GetRootNode());
    for (int i = 0; i < now.Count(); ++i)
        if (!before.count(now[i])) merged.push_back(now[i]);
    return merged;
}

void ReloadFixture::LoadContent() {
    helper = NewHelper(L"Ref");
    OperationStateScope state(OpLoad);
    for (INode* node : MergeOnce())
        helper->AddRefNode(node);
}

RefNode* ReloadFixture::Record(const wchar_t* name) {
    for (int i = 0; helper && i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (record && record->GetNodeName() == WStr(name)) return record;
    }
    return nullptr;
}

INode* ReloadFixture::Merged(const wchar_t* name) {
    RefNode* record = Record(name);
    return record ? record->GetNode() : nullptr;
}

void ReloadFixture::Unload() {
    OperationStateScope state(OpUnload);
    RecordLightExclusions(helper);
    RecordLightNodeListsMisc(helper);
    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
    for (int s = 0; s < sets->GetNumNamedSelSets(); ++s) {
        for (int j = 0; j < sets->GetNamedSelSetItemCount(s); ++j) {
            RefNode* record = GetRefNodeOf(sets->GetNamedSelSetItem(s, j));
            if (record && record->GetHelper() == helper) record->AddSelectionSet(s);
        }
    }
    std::vector<INode*> nodes;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (!record) continue;
        if (INode* node = record->GetNode()) nodes.push_back(node);
        record->Collect();
    }
    for (INode* node : nodes)
        ip->DeleteNode(node);
}

void ReloadFixture::BindAndOverride(RefNode* record, INode* node) {
    // What the node record's update does for a record without a node.
    record->NodeLoaded = 1;
    record->ReplaceReference(0, node);
    record->CompactChildren();
    record->PurgeRefAnims(0);
    record->Override();
    record->BuildSubAnimTree();
}

void ReloadFixture::Reload() {
    OperationStateScope state(OpLoad);
    ResetSelectionSetRecords();
    const std::vector<INode*> merged = MergeOnce();
    std::vector<std::pair<RefNode*, INode*>> pairs;
    for (int i = 0; i < helper->NumRefNodes(); ++i) {
        RefNode* record = helper->GetRefNode(i);
        if (!record) continue;
        for (INode* node : merged) {
            if (record->GetNodeName() == WStr(node->GetName())) {
                pairs.emplace_back(record, node);
                break;
            }
        }
    }
    // Every record has its node before any override runs, as after the helper's merge: a
    // child's parent override finds its parent record's new node.
    for (auto& [record, node] : pairs) {
        record->NodeLoaded = 1;
        record->ReplaceReference(0, node);
    }
    for (auto& [record, node] : pairs)
        BindAndOverride(record, node);
    ApplySelectionSetRecords();
}

} // namespace recordstest
