#include "types/BipPose.h"

#include <cmath>

#include "sdk/biped.h"
#include "sdk/control.h"
#include "sdk/inode.h"

namespace {

// The transform of the node's parent at time 0; the identity under the scene root.
Matrix3 ParentTM(INode* node) {
    INode* parent = node->GetParentNode();
    if (!parent || parent->IsRootNode()) return Matrix3();
    return parent->GetNodeTM(0);
}

float Dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

} // namespace

IBipMaster* GetBipMaster(Animatable* controller) {
    return controller ? static_cast<IBipMaster*>(controller->GetInterface(I_BIPMASTER)) : nullptr;
}

IBipMaster* GetBipMasterOfNode(INode* node) {
    return GetBipMaster(node ? node->GetTMController() : nullptr);
}

Point3 GetBipNodePos(INode* node) {
    IBipMaster* master = GetBipMasterOfNode(node);
    if (!master) return Point3(0.0f, 0.0f, 0.0f);
    const Point3 pos = master->GetBipedPos(0, node);
    INode* parent = node->GetParentNode();
    if (!parent || parent->IsRootNode()) return pos;
    return pos * Inverse(parent->GetNodeTM(0));
}

Quat GetBipNodeRot(INode* node) {
    IBipMaster* master = GetBipMasterOfNode(node);
    if (!master) return Quat();
    const Quat rot = master->GetBipedRot(0, node);
    int part = 0;
    int link = 0;
    if (!master->GetIdLink(node, part, link)) return Quat();
    return rot * Inverse(master->GetParentNodeRot(0, part, link));
}

void SetBipNodePos(INode* node, const Point3& pos) {
    IBipMaster* master = GetBipMasterOfNode(node);
    if (!master || (master->GetActiveModes() & BMODE_MIXER)) return;
    master->SetBipedPos(pos * ParentTM(node), 0, node, FALSE);
}

void SetBipNodeRot(INode* node, Quat rot) {
    IBipMaster* master = GetBipMasterOfNode(node);
    if (!master || (master->GetActiveModes() & BMODE_MIXER)) return;
    int part = 0;
    int link = 0;
    if (master->GetIdLink(node, part, link)) rot = rot * master->GetParentNodeRot(0, part, link);
    // A pose set in animate mode would become a key.
    const bool animating = host::IsAnimating();
    if (animating) host::SetAnimating(false);
    master->SetBipedRot(rot, 0, node, FALSE);
    const Quat now(node->GetNodeTM(0));
    if (std::fabs(Dot(now, rot)) < 0.9999f)
        master->SetBipedRot((rot * Inverse(now)) * rot, 0, node, FALSE);
    if (animating) host::SetAnimating(true);
}

namespace {

template <class Fn> void WithMixerLeft(INode* node, Fn fn) {
    IBipMaster* master = GetBipMasterOfNode(node);
    const bool mixer = master && (master->GetActiveModes() & BMODE_MIXER);
    if (mixer) master->EndModes(BMODE_MIXER, 0);
    fn();
    if (mixer) master->BeginModes(BMODE_MIXER, 0);
}

} // namespace

void RestoreBipNodePos(INode* node, const Point3& pos) {
    WithMixerLeft(node, [&] { SetBipNodePos(node, pos); });
}

void RestoreBipNodeRot(INode* node, const Quat& rot) {
    WithMixerLeft(node, [&] { SetBipNodeRot(node, rot); });
}
