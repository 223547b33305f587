#include "types/targetname.h"

#include "core/modstack.h"
#include "records/RefNode.h"
#include "sdk/inode.h"
#include "sdk/lookat.h"

INode* FindLookAtTarget(RefAnim& record, Animatable* object) {
    INode* node = record.GetOwnerNodeData();
    if (!node || !object || GetNodeBaseObject(node) != object) return nullptr;
    Control* tm = node->GetTMController();
    if (!tm || tm->ClassID() != LOOKAT_CONTROL_CLASS_ID || tm->NumRefs() < 1) return nullptr;
    ReferenceTarget* target = tm->GetReference(0);
    return target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target) : nullptr;
}

std::optional<WStr> TargetNameOf(INode* target) {
    if (!target) return std::nullopt;
    RefNode* record = GetRefNodeOf(target);
    return record ? record->GetName() : WStr(target->GetName());
}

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
        // A target the user deleted stays on the helper's nodes to delete: whatever is changed
        // later, the reload must not bring it back.
        targetName.reset();
    }
}
