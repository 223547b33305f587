/*
 * Reads a rig's node table through its rig interface, and sorts nodes by the class of their base
 * object and of their transform controller. Bone counting needs both tests to pass. Branch
 * comparison compares name paths element by element.
 */
#include "types/CATRigQueries.h"

#include "core/modstack.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/object.h"

namespace {

constexpr FunctionID kRigNodes = 21;
constexpr Class_ID kCATBone{0x2e6a0c09, 0x43d5c9c0};
constexpr Class_ID kCATBoneSegment{0x73dc4833, 0x65c93caa};
constexpr ULONG kNotABoneControllerFamily = 0x38095b21;

} // namespace

void GetRigNodes(FPInterface* rig, Tab<INode*>& nodes) {
    // The list is emptied first, so every early return leaves it empty rather than holding the
    // caller's old nodes.
    nodes.SetCount(0);
    if (!rig) return;
    FPValue result;
    if (rig->Invoke(kRigNodes, result) != FPS_OK || result.type != TYPE_INODE_TAB_BV ||
        !result.n_tab)
        return;
    nodes = *result.n_tab;
}

bool IsCATBoneObject(INode* node) {
    Object* base = node ? GetNodeBaseObject(node) : nullptr;
    if (!base) return false;
    const Class_ID id = base->ClassID();
    return id == kCATBone || id == kCATBoneSegment;
}

int CountCATBones(const Tab<INode*>& nodes) {
    int bones = 0;
    for (int i = 0; i < nodes.Count(); ++i) {
        INode* node = nodes[i];
        if (!IsCATBoneObject(node)) continue;
        Control* control = node->GetTMController();
        // Only the first part of the class ID is compared, so every class of that family is left
        // out whatever its second part.
        if (control && control->ClassID().PartA() != kNotABoneControllerFamily) ++bones;
    }
    return bones;
}

bool NotWeldedBranchesEqual(const std::vector<NamePath>& a, const std::vector<NamePath>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Count() != b[i].Count()) return false;
        for (int k = 0; k < a[i].Count(); ++k)
            if (std::wstring(a[i][k].data()) != std::wstring(b[i][k].data())) return false;
    }
    return true;
}
