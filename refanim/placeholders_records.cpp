// Stand-ins for the path view, the classifier and the factory until the record framework's own
// implementation takes their place. They follow the framework's rules for the kinds the scene
// records meet first (custom-attribute containers and attributes, nodes, materials, the general
// rule) and keep the rest simple.

#include "core/classids.h"
#include "core/classtests.h"
#include "refanim/RefAnim.h"
#include "refanim/classifier.h"
#include "refanim/factory.h"
#include "refanim/pathview.h"
#include "sdk/classdesc.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/superclasses.h"

namespace {

constexpr Interface_ID kListControllerInterface(0x444e7687, 0x722e6e36);

bool IsCustAttribContainer(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_CUSTATTRIB_CONTAINER &&
           a->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID;
}

bool HasAnyReference(Animatable* a) {
    if (!a || !a->IsRefMaker()) return false;
    auto* maker = static_cast<ReferenceMaker*>(a);
    for (int i = 0; i < maker->NumRefs(); ++i)
        if (maker->GetReference(i)) return true;
    return false;
}

WStr NameBeforeColon(const WStr& name) {
    const int colon = name.first(L':');
    return colon < 0 ? name : name.Substr(0, colon);
}

Animatable* NodeLevel(INode* node, int j, WStr& name) {
    switch (j) {
    case 0:
        name = L"Vis";
        return node->GetVisController();
    case 1: {
        name = L"Mods";
        Object* top = node->GetObjOrWSMRef();
        return top && top->SuperClassID() == SCLASS_DERIVED_OBJECT ? top : nullptr;
    }
    case 2:
        name = L"TM";
        return node->GetTMController();
    case 3: {
        name = L"BO";
        Object* obj = node->GetObjectRef();
        while (obj && obj->SuperClassID() == SCLASS_DERIVED_OBJECT)
            obj = static_cast<IDerivedObject*>(obj)->GetObjRef();
        return obj;
    }
    case 5:
        name = L"IMBM";
        return node->GetImageBlurMultController();
    case 6:
        name = L"MBO";
        return node->GetMBlurOnOffController();
    default:
        name = WStr();
        return nullptr;
    }
}

} // namespace

int NumPathSubAnims(Animatable* a, Animatable* p, int e) {
    if (!a) return 0;
    if (IsCustAttribContainer(a))
        return static_cast<ICustAttribContainer*>(a)->GetNumCustAttribs() + 1;
    if (a->SuperClassID() == SCLASS_NODE && p) return 0;
    if (IsListController(a)) return a->NumSubs() + 1;
    return a->NumSubs() + a->NumParamBlocks() + 1;
}

Animatable* GetPathSubAnim(Animatable* a, Animatable* p, int i, WStr& name, int e) {
    name = WStr();
    if (!a || i < 0) return nullptr;
    if (i == 0 && e < 0) {
        name = L"CAC";
        return a->GetCustAttribContainer();
    }
    const int j = i - 1;
    if (IsCustAttribContainer(a)) {
        CustAttrib* ca = static_cast<ICustAttribContainer*>(a)->GetCustAttrib(j);
        if (ca) name = ca->GetName(true);
        return ca;
    }
    if (a->SuperClassID() == SCLASS_CUSTATTRIB && (j >= a->NumSubs() || !a->SubAnim(j)))
        return nullptr;
    if (a->SuperClassID() == SCLASS_NODE) return NodeLevel(static_cast<INode*>(a), j, name);
    if (IsListController(a)) {
        name = GetSubAnimName(a, j);
        return a->SubAnim(j);
    }
    const int subs = a->NumSubs();
    if (j >= subs) {
        IParamBlock2* pb = a->GetParamBlock(j - subs);
        if (pb && pb->GetDesc() && pb->GetDesc()->int_name) name = pb->GetDesc()->int_name;
        return pb;
    }
    Animatable* sub = a->SubAnim(j);
    if (sub && sub->SuperClassID() == SCLASS_PARAMBLOCK2) {
        for (int k = 0; k < a->NumParamBlocks(); ++k)
            if (a->GetParamBlock(k) == sub) return nullptr;
    }
    const SClass_ID s = a->SuperClassID();
    if (sub && (sub->SuperClassID() == SCLASS_MATERIAL || sub->SuperClassID() == SCLASS_TEXMAP) &&
        s != REFBASE_SUPERCLASS_ID && a->ClassID() != Class_ID(0x200, 0))
        return nullptr;
    name = (s == SCLASS_MATERIAL || s == SCLASS_TEXMAP || s == SCLASS_MTL_COMPONENT)
               ? NameBeforeColon(GetSubAnimName(a, j))
               : GetSubAnimName(a, j);
    return sub;
}

int FindPathSubAnim(Animatable** x, Animatable* a, Animatable* p, int hint, const WStr& name,
                    int e) {
    const int n = NumPathSubAnims(a, p, e);
    WStr found;
    if (hint >= 0 && hint < n) {
        Animatable* c = GetPathSubAnim(a, p, hint, found, e);
        if (found == name) {
            *x = c;
            return hint;
        }
    } else if (e >= 0) {
        *x = nullptr;
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        Animatable* c = GetPathSubAnim(a, p, i, found, e);
        if (found == name) {
            *x = c;
            return i;
        }
    }
    *x = nullptr;
    return -1;
}

WStr GetSubAnimName(Animatable* a, int i) {
    return a ? a->SubAnimName(i, true) : WStr();
}

BOOL IsListController(Animatable* a) {
    return a && a->GetInterface(kListControllerInterface) ? TRUE : FALSE;
}

int ClassifyAnim(Animatable* a, Animatable* p) {
    if (!a) return 0;
    const SClass_ID s = a->SuperClassID();
    if (!a->CanCopyAnim()) {
        if (HasInterface1010(a)) return 0x20000;
        return s == SCLASS_CUSTATTRIB ? 0x30007 : 0x20000;
    }
    if (a->ClassID() == Class_ID(0xffffffff, 0)) return 2;
    if (HasInterface1010(a)) {
        if (IsListController(a)) return 0x30008;
        return NumPathSubAnims(a, p, -1) > 1 ? 0x20000 : 0x10001;
    }
    if (IsCustAttribContainer(a)) return 0x20000;
    switch (s) {
    case SCLASS_NODE:
        return 0x44000b;
    case SCLASS_DERIVED_OBJECT:
        return p && p->SuperClassID() == SCLASS_NODE ? 0x220000 : 0xb002f;
    case SCLASS_MATERIAL:
        if (NumPathSubAnims(a, p, -1) > 1) return 0x3001a;
        return HasAnyReference(a) ? 0x30009 : 0x10001;
    default:
        if (NumPathSubAnims(a, p, -1) > 1) return 0;
        return HasAnyReference(a) ? 0x30009 : 0x10001;
    }
}

RefAnim* CreateRefAnim(int code) {
    Class_ID id(static_cast<ULONG>(code), 0);
    switch (code) {
    case 0x44000b:
    case 0x110013:
        id = RefAnim::kClassID;
        break;
    case 0x3000c:
        id = Class_ID(0xc, 0);
        break;
    case 0x230004:
    case 0x230029:
    case 0x23002a:
    case 0x30036:
        id = Class_ID(0x30004, 0);
        break;
    case 0x30017:
        id = Class_ID(0x30016, 0);
        break;
    default:
        break;
    }
    ClassDesc* cd = host::FindClass(REFANIM_SUPERCLASS_ID, id);
    return cd ? static_cast<RefAnim*>(cd->Create(FALSE)) : nullptr;
}
