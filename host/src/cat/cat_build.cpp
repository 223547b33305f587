// Building rigs: the small rig that scripts and tests start from, and single bones.

#include "sdk/interface.h"
#include "sdk/object.h"
#include "src/cat/cat_parts.h"

namespace host {

INode* AddCATBoneNode(INode* catParent, const wchar_t* name, bool segment) {
    if (!GetCATRigControl(catParent) || !name || !*name) return nullptr;
    Control* control = NewCATBoneControl(catParent, WStr(name));
    Object* obj = cat::NewBoneObject(segment, control);
    if (!obj) return nullptr;
    INode* node = GetCOREInterface()->CreateObjectNode(obj, name);
    if (node) node->SetTMController(control);
    return node;
}

INode* AddCATBone(INode* catParent, const wchar_t* name) {
    return AddCATBoneNode(catParent, name, false);
}

bool BuildSmallCATRig(INode* catParent) {
    Control* rig = GetCATRigControl(catParent);
    if (!rig || rig->GetReference(0)) return false;
    const std::wstring prefix = catParent->GetName();
    const auto named = [&](const wchar_t* part) { return prefix + part; };

    Control* hub = cat::NewHub(WStr(L"Pelvis"));
    rig->ReplaceReference(0, hub);
    rig->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    if (INode* hubNode = GetCOREInterface()->CreateObjectNode(cat::NewBoneObject(false, hub),
                                                              named(L"Pelvis").c_str()))
        hubNode->SetTMController(hub);

    Control* leg = cat::NewLimb(WStr(L"LLeg"), false, true);
    Control* arm = cat::NewLimb(WStr(L"RArm"), true, false);
    cat::AddLimbToHub(hub, leg);
    cat::AddLimbToHub(hub, arm);
    cat::CreateIKTarget(leg);

    AddCATBoneNode(catParent, named(L"LLeg1").c_str(), false);
    AddCATBoneNode(catParent, named(L"RArm1").c_str(), false);
    AddCATBoneNode(catParent, named(L"RArm1Seg").c_str(), true);
    cat::NewHelperNode(WStr(named(L"Marker").c_str()), cat::NewMarkerControl(catParent));

    Control* root = rig->GetReference(2) ? static_cast<Control*>(rig->GetReference(2)) : nullptr;
    cat::AppendLayer(root, WStr(L"Base"), 0);
    const int motion = cat::AppendLayer(root, WStr(L"Motion"), 3);
    if (Control* layer = cat::LayerAt(root, motion)) {
        auto* data = dynamic_cast<Control*>(layer->SubAnim(4));
        if (data) cat::AddSubLayer(data);
    }
    return true;
}

} // namespace host
