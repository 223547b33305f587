#include "types/RefAnimDerivObj.h"

#include <functional>
#include <string>

#include "core/classtests.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/stringtab.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "helper/TorvanesHelper.h"
#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"

namespace {

constexpr Class_ID kBooleanObject{0x7bc209af, 0x1bbac5f};

IDerivedObject* AsDerived(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_DERIVED_OBJECT ? static_cast<IDerivedObject*>(a)
                                                           : nullptr;
}

// Each modifier of the stack from d down through nested derived objects, with its position
// over the whole stack; visit answers true to stop.
void WalkStack(IDerivedObject* d, const std::function<bool(int, Modifier*)>& visit) {
    int p = 0;
    for (; d; d = AsDerived(d->GetObjRef()))
        for (int i = 0; i < d->NumModifiers(); ++i)
            if (visit(p++, d->GetModifier(i))) return;
}

BYTE TogglesOf(Modifier* mod) {
    if (!mod) return 0;
    return static_cast<BYTE>((mod->IsEnabled() ? 1 : 0) | (mod->IsEnabledInViews() ? 2 : 0) |
                             (mod->IsEnabledInRender() ? 4 : 0));
}

// Whether some node among the dependents of target is not to be deleted by the reference.
bool UsedByAKeptNode(ReferenceTarget* target, TorvanesHelper* helper) {
    DependentIterator it(target);
    while (ReferenceMaker* maker = it.Next()) {
        if (maker->SuperClassID() != SCLASS_NODE) continue;
        const WStr name(static_cast<INode*>(maker)->GetName());
        if (!helper || FindStringInTab(helper->GetNodesToDelete(), name) < 0) return true;
    }
    return false;
}

} // namespace

void RefAnimDerivObj::SetReference(int i, RefTargetHandle target) {
    RefAnim::SetReference(i, target);
    if (i == 0)
        if (IDerivedObject* d = AsDerived(Anim)) Capture(d);
}

void RefAnimDerivObj::Capture(IDerivedObject* d) {
    ModNames.clear();
    ModToggles.clear();
    NumMods = 0;
    NumNestedDerivObj = -1;
    for (; d; d = AsDerived(d->GetObjRef())) {
        NumMods += d->NumModifiers();
        for (int i = 0; i < d->NumModifiers(); ++i) {
            Modifier* mod = d->GetModifier(i);
            ModNames.push_back(mod ? GetModifierName(mod) : WStr());
            ModToggles.push_back(TogglesOf(mod));
        }
        ++NumNestedDerivObj;
    }
}

bool RefAnimDerivObj::TogglesDiffer(IDerivedObject* d) {
    bool differs = false;
    WalkStack(d, [&](int p, Modifier* mod) {
        differs = p >= static_cast<int>(ModToggles.size()) ||
                  TogglesOf(mod) != ModToggles[static_cast<std::size_t>(p)];
        return differs;
    });
    return differs;
}

bool RefAnimDerivObj::NamesDiffer(IDerivedObject* d) {
    bool differs = false;
    WalkStack(d, [&](int p, Modifier* mod) {
        differs = p >= static_cast<int>(ModNames.size()) ||
                  (mod ? GetModifierName(mod) : WStr()) != ModNames[static_cast<std::size_t>(p)];
        return differs;
    });
    return differs;
}

bool RefAnimDerivObj::CountsDiffer(IDerivedObject* d) {
    int mods = 0;
    int nested = -1;
    for (; d; d = AsDerived(d->GetObjRef())) {
        mods += d->NumModifiers();
        ++nested;
    }
    return mods != NumMods || nested != NumNestedDerivObj;
}

void RefAnimDerivObj::MarkChanged() {
    if (!TestOverriddenFlag(REFANIM_MODIFIED)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimDerivObj::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                            RefMessage message, BOOL) {
    if (TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED) || hTarget != Anim ||
        IsUndoingOrRedoing())
        return REF_STOP;
    const int state = GetOperationState();
    if (state != OpIdle && state != OpLoad) return REF_STOP;
    IDerivedObject* d = AsDerived(Anim);
    if (!d) return REF_STOP;
    switch (message) {
    case REFMSG_CHANGE:
        if (TogglesDiffer(d)) MarkChanged();
        break;
    case REFMSG_NODE_NAMECHANGE:
        if (NamesDiffer(d)) MarkChanged();
        break;
    case REFMSG_MODIFIER_STACK_CHANGED:
    case REFMSG_SUBANIM_STRUCTURE_CHANGED:
        if (CountsDiffer(d)) MarkChanged();
        break;
    default:
        break;
    }
    return REF_STOP;
}

void RefAnimDerivObj::Override(Animatable* root) {
    Animatable* local = Anim;
    if (!local) return;
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found) return;
    if (!HasInterface1090(found)) return;
    auto finish = [&] { PathByNumber = numbers; };
    if (found == local) return finish();
    if (!TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) {
        SetAnim(found);
        return finish();
    }
    auto* reloaded = static_cast<ReferenceTarget*>(found);
    auto* kept = static_cast<ReferenceTarget*>(local);
    TorvanesHelper* helper = GetHelper();
    if (!parent || !parent->IsRefMaker()) return;
    auto* maker = static_cast<ReferenceMaker*>(parent);
    if (parent->ClassID() != kBooleanObject) {
        if (UsedByAKeptNode(reloaded, helper)) {
            SetAnim(found);
            return finish();
        }
        if (parent->SuperClassID() == SCLASS_PARAMBLOCK2) return;
        const int j = index - 1;
        if (j < 0 || j >= parent->NumSubs()) return;
        const int r = parent->SubNumToRefNum(j);
        if (r < 0 || r >= maker->NumRefs() || maker->GetReference(r) != reloaded ||
            !maker->MayTransferReference(r))
            return;
        ReplaceRefAndNotify(maker, kept, r);
        return finish();
    }
    IDerivedObject* d = AsDerived(found);
    if (!d) return;
    Object* below = d->GetObjRef();
    if (below && UsedByAKeptNode(below, helper)) {
        SetAnim(found);
        return finish();
    }
    IParamBlock2* block = parent->GetParamBlock(0);
    if (!block) return;
    for (int k = 0; k < block->NumRefs(); ++k)
        if (block->GetReference(k) == reloaded) ReplaceRefAndNotify(block, kept, k);
    finish();
}

RefTargetHandle RefAnimDerivObj::Clone(RemapDir& remap) {
    auto* copy = new RefAnimDerivObj();
    BaseClone(this, copy, remap);
    return copy;
}

WStr RefAnimDerivObj::GetDataText() {
    WStr text = RefAnim::GetDataText();
    text += L"\nNumMods: ";
    text += std::to_wstring(NumMods).c_str();
    text += L"\nNumNestedDerivObj: ";
    text += std::to_wstring(NumNestedDerivObj).c_str();
    text += L"\nModNames: ";
    for (const WStr& name : ModNames) {
        text += name;
        text += L", ";
    }
    text += L"\nModToggles: ";
    for (BYTE toggles : ModToggles) {
        text += std::to_wstring(static_cast<int>(toggles)).c_str();
        text += L", ";
    }
    return text;
}

WStr RefAnimDerivObj::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMDERIVOBJ));
}

namespace {

class RefAnimDerivObjClassDesc : public TorvanesClassDesc {
public:
    RefAnimDerivObjClassDesc()
        : TorvanesClassDesc(L"RefAnimDerivObj", IDS_CLASS_REFANIMDERIVOBJ, REFANIM_SUPERCLASS_ID,
                            RefAnimDerivObj::kClassID) {}
    void* Create(BOOL) override { return new RefAnimDerivObj(); }
};

} // namespace

ClassDesc2* GetRefAnimDerivObjDesc() {
    static RefAnimDerivObjClassDesc theDesc;
    return &theDesc;
}
