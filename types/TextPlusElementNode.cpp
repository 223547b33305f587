// The element nodes that a text record makes where a reloaded text object has none.

#include <cwchar>

#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/listcontrol.h"
#include "sdk/object.h"
#include "types/RefAnimTextPlus.h"

namespace {

constexpr Class_ID kTriObjectClassID{9, 0};
constexpr Class_ID kPositionXYZClassID{0x118f7e02, 0xffee238a};
constexpr Class_ID kEulerXYZClassID{0x2012, 0};
constexpr Class_ID kScaleXYZClassID{0x2010, 0};

Control* NewControl(SClass_ID superClass, const Class_ID& id) {
    auto* a = static_cast<Animatable*>(GetCOREInterface()->CreateInstance(superClass, id));
    return dynamic_cast<Control*>(a);
}

// A list controller over current (or a new controller of itemID) and a new one of itemID; the
// first item is the text's own, the second the active one for the user's edits.
Control* ListOver(Control* current, SClass_ID superClass, const Class_ID& listID,
                  const Class_ID& itemID) {
    Control* list = NewControl(superClass, listID);
    if (!list) return nullptr;
    Control* first = current ? current : NewControl(superClass, itemID);
    Control* second = NewControl(superClass, itemID);
    if (first && second) {
        list->AssignController(first, 0);
        list->AssignController(second, 1);
    }
    if (auto* items = dynamic_cast<IListControl*>(list->GetInterface(LIST_CONTROL_INTERFACE))) {
        if (items->GetListCount() > 0) items->SetName(0, WStr(L"Text Control"));
        if (items->GetListCount() > 1) items->SetActive(1);
    }
    return list;
}

} // namespace

INode* RefAnimTextPlus::CreateElementNode(int i, INode* parent) {
    Interface* ip = GetCOREInterface();
    auto* obj = dynamic_cast<Object*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_GEOMOBJECT, kTriObjectClassID)));
    INode* node = obj ? ip->CreateObjectNode(obj) : nullptr;
    if (!node) return nullptr;
    wchar_t name[32];
    std::swprintf(name, sizeof(name) / sizeof(name[0]), L"ElementNode_%04i", i);
    node->SetName(name);
    if (Control* tm = node->GetTMController()) {
        if (Control* pos = ListOver(tm->GetPositionController(), SCLASS_CTRL_POSITION,
                                    POSITION_LIST_CLASS_ID, kPositionXYZClassID))
            tm->SetPositionController(pos);
        if (Control* rot = ListOver(tm->GetRotationController(), SCLASS_CTRL_ROTATION,
                                    ROTATION_LIST_CLASS_ID, kEulerXYZClassID))
            tm->SetRotationController(rot);
        if (Control* scale = ListOver(tm->GetScaleController(), SCLASS_CTRL_SCALE,
                                      SCALE_LIST_CLASS_ID, kScaleXYZClassID))
            tm->SetScaleController(scale);
    }
    if (parent) parent->AttachChild(node, FALSE);
    return node;
}
