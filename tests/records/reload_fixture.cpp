#include "reload_fixture.h"

#include <vector>

#include "core/exclusions.h"
#include "core/nodecollect.h"
#include "core/opstate.h"
#include "core/selsets.h"
#include "records/OperationStateScope.h"
#include "sdk/namedsel.h"

namespace recordstest {

void ReloadFixture::TearDown() {
    SetOperationState(OpIdle);
    MergeFixture::TearDown();
}

void ReloadFixture::WriteContent(const std::function<void()>& build) {
    ip->ResetScene(TRUE);
    build();
    SaveReferencedFile();
}

void ReloadFixture::Unload() {
    std::vector<INode*> nodes;
    {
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
        for (int i = 0; i < helper->NumRefNodes(); ++i)
            if (RefNode* record = helper->GetRefNode(i); record && record->GetNode())
                nodes.push_back(record->GetNode());
    }
    CollectRecords();
    OperationStateScope state(OpUnload);
    for (INode* node : nodes)
        ip->DeleteNode(node);
}

void ReloadFixture::Reload() {
    {
        OperationStateScope state(OpLoad);
        ResetSelectionSetRecords();
    }
    LoadAgain();
    OperationStateScope state(OpLoad);
    ApplySelectionSetRecords();
}

} // namespace recordstest
