#include "types/targetname.h"

#include "records/RefNode.h"
#include "sdk/inode.h"

void FollowTargetNode(RefAnim& record, INode* target, std::optional<WStr>& targetName) {
    if (target && !targetName) {
        if (RefNode* node = GetRefNodeOf(target)) {
            targetName = node->GetName();
        } else {
            targetName = WStr(target->GetName());
            record.AddRefNodeForNode(target, nullptr);
            Matrix3 tm = target->GetNodeTM(0);
            target->SetNodeTM(0, tm);
        }
    } else if (!target && targetName) {
        record.RemoveNodeToDelete(*targetName);
        targetName.reset();
    }
}
