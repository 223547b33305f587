// Building rigs: the small rig that scripts and tests start from, and single bones.

#include "sdk/interface.h"
#include "sdk/iparamb2.h"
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
    cat::FillRigNodeLayers(GetCATRigControl(catParent));
    return node;
}

INode* AddCATBone(INode* catParent, const wchar_t* name) {
    return AddCATBoneNode(catParent, name, false);
}

Control* AddCATHub(INode* catParent, Control* parentHub, const wchar_t* name) {
    Control* rig = GetCATRigControl(catParent);
    if (!rig || !parentHub || !name || !*name || parentHub->ClassID() != CAT_HUB_CONTROL_CLASS_ID ||
        cat::RigAbove(parentHub) != rig)
        return nullptr;
    Interface* ip = GetCOREInterface();
    Control* hub = cat::NewHub(WStr(name));
    auto* link = static_cast<Control*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_CTRL_MATRIX3, CAT_HUB_LINK_CLASS_ID)));
    link->GetParamBlock(0)->SetValue(CATHUBLINK_PARAM_HUB, 0, static_cast<ReferenceTarget*>(hub));
    IParamBlock2* pb = parentHub->GetParamBlock(0);
    const int n = pb->Count(CATHUB_PARAM_CHILDREN);
    pb->SetCount(CATHUB_PARAM_CHILDREN, n + 1);
    pb->SetValue(CATHUB_PARAM_CHILDREN, 0, static_cast<ReferenceTarget*>(link), n);
    const std::wstring nodeName = std::wstring(catParent->GetName()) + name;
    if (INode* node = ip->CreateObjectNode(cat::NewBoneObject(false, hub), nodeName.c_str()))
        node->SetTMController(hub);
    cat::FillRigNodeLayers(rig);
    return hub;
}

Control* AddCATLimb(Control* hub, const wchar_t* name, bool arm, bool footprints) {
    if (!hub || hub->ClassID() != CAT_HUB_CONTROL_CLASS_ID || !name) return nullptr;
    Control* limb = cat::NewLimb(WStr(name), arm, footprints);
    cat::AddLimbToHub(hub, limb);
    return limb;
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
