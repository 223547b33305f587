/*
 * Keeps one custom attribute of a referenced item in step across reloads. A change message while
 * idle marks the record Modified once, and SetAnim takes only custom attributes. Override first
 * resolves the record's stored paths in the reloaded root into a CAPlace holding the owner, the
 * container, the attribute and the number found at each level. Then, by its flags, it removes the
 * attribute again, appends the record's own attribute, transfers references, or takes the found
 * attribute. Last it stores the found numbers as hints for the next resolve.
 */
#include "types/RefAnimCA.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefBase.h"
#include "refanim/pathview.h"
#include "sdk/custattrib.h"
#include "sdk/refmessages.h"
#include "sdk/superclasses.h"

#include <vector>

namespace {

bool IsCustAttrib(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_CUSTATTRIB;
}

} // namespace

WStr RefAnimCA::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMCA));
}

RefResult RefAnimCA::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                                      BOOL) {
    // Only an idle attribute change that is not part of an undo or redo marks the record, and only
    // once: a record already Modified returns at once. REF_STOP is returned in every case.
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() ||
        message != REFMSG_CUSTATTRIB_CHANGED || TestOverriddenFlag(REFANIM_MODIFIED))
        return REF_STOP;
    SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
}

RefTargetHandle RefAnimCA::Clone(RemapDir& remap) {
    auto* copy = new RefAnimCA();
    BaseClone(this, copy, remap);
    return copy;
}

BOOL RefAnimCA::DependsOnAnim(ReferenceTarget*) {
    return HoldsModifiedAnim() ||
           TestOverriddenFlag(REFANIM_REPLACED | REFANIM_LOCDEP | REFANIM_ADDED);
}

RefResult RefAnimCA::SetAnim(Animatable* a) {
    if (!IsCustAttrib(a)) return REF_FAIL;
    return RefAnim::SetAnim(a);
}

// A record that holds a changed attribute, or one flagged replaced or added, is never overridden,
// whatever the sub-index.
BOOL RefAnimCA::CanOverride(int) {
    return HoldsModifiedAnim() || TestOverriddenFlag(REFANIM_REPLACED | REFANIM_ADDED) ? FALSE
                                                                                       : TRUE;
}

void RefAnimCA::AdoptWrittenState() {
    const BYTE structural = REFANIM_ADDED | REFANIM_REMOVED;
    if (TestOverriddenFlag(structural)) SetOverriddenFlag(structural, FALSE, FALSE);
}

RefAnimCA::CAPlace RefAnimCA::ResolveCAPath(Animatable* root) {
    CAPlace place;
    const int levels = Path.Count();
    // Each level starts with its stored number, or -1 past the end of PathByNumber, so a walk that
    // stops early still returns one number per level. If the name path and the number path differ
    // in length, owner, container and attribute all stay unset.
    place.numbers.SetCount(levels);
    for (int k = 0; k < levels; ++k)
        place.numbers[k] = k < PathByNumber.Count() ? PathByNumber[k] : -1;
    if (levels == 0 || levels != PathByNumber.Count()) return place;
    // A path of only the container and the attribute belongs to the root itself.
    if (levels == 2) place.owner = root;

    Animatable* current = root;
    Animatable* above = nullptr;
    int tab = -1;
    // With four levels, k=1 gives the owner, k=2 the container and k=3 the attribute.
    // attributeNumber and containerNumber keep the stored numbers, while numbers[k] takes the one
    // found.
    for (int k = 0; k < levels && current; ++k) {
        Animatable* x = nullptr;
        const int found = FindPathSubAnim(&x, current, above, PathByNumber[k], Path[k], tab);
        if (found < 0) break;
        place.numbers[k] = found;
        if (k == levels - 1) {
            if (IsCustAttrib(x)) place.attribute = x;
            place.attributeNumber = PathByNumber[k];
        } else if (k == levels - 2) {
            if (x && x->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID)
                place.container = static_cast<ICustAttribContainer*>(x);
            place.containerNumber = PathByNumber[k];
        } else if (k == levels - 3) {
            place.owner = x;
        }
        above = current;
        // A level found inside the same animatable keeps the search there, starting from found-1.
        // Otherwise the walk steps down into x.
        if (x == current) {
            tab = found - 1;
        } else {
            tab = -1;
            current = x;
        }
    }
    return place;
}

void RefAnimCA::Override(Animatable* root) {
    CAPlace place = ResolveCAPath(root);
    const int levels = place.numbers.Count();
    if (TestOverriddenFlag(REFANIM_REMOVED)) {
        // The attribute found by name goes, wherever the reloaded file put it; the records of
        // the attributes behind it move up one place with them.
        if (place.container && place.attribute &&
            !IsPathDuplicate(place.attribute, place.numbers)) {
            // The level's number is the container index plus one. With four attributes and number
            // 2, index 1 goes, and the records numbered 3 and 4 become 2 and 3. The count is taken
            // before the removal.
            const int removed = place.numbers[levels - 1];
            const int count = place.container->GetNumCustAttribs();
            place.container->RemoveCustAttrib(removed - 1);
            if (RefBase* owner = GetOwner()) {
                const std::vector<int> prefix(place.numbers.Addr(0),
                                              place.numbers.Addr(0) + (levels - 1));
                for (int m = removed; m < count; ++m)
                    owner->RenumberRefAnims(prefix, m + 1, m);
            }
        }
    } else if (TestOverriddenFlag(REFANIM_ADDED)) {
        // A missing container is made only when the owner was found and the stored container
        // number is 0. The appended attribute's number is the new count, for example 3 after
        // appending to two.
        if (!Anim || levels < 2) return;
        if (!place.container) {
            if (!place.owner || place.containerNumber != 0) return;
            place.owner->AllocCustAttribContainer();
            place.numbers[levels - 2] = 0;
            place.container = place.owner->GetCustAttribContainer();
            if (!place.container) return;
        }
        place.container->AppendCustAttrib(static_cast<CustAttrib*>(Anim));
        place.numbers[levels - 1] = place.container->GetNumCustAttribs();
    } else if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        if (!Anim || !place.attribute || IsPathDuplicate(place.attribute, place.numbers)) return;
        TransferRefsSimple(place.attribute, Anim);
    } else {
        // An unflagged record takes whatever attribute was found. SetAnim refuses a null or a
        // non-attribute.
        SetAnim(place.attribute);
    }
    // Reached only when no branch returned early; the found numbers become the hints of the next
    // resolve.
    PathByNumber = place.numbers;
}

namespace {

class RefAnimCAClassDesc : public TorvanesClassDesc {
public:
    RefAnimCAClassDesc()
        : TorvanesClassDesc(L"RefAnimCA", IDS_CLASS_REFANIMCA, REFANIM_SUPERCLASS_ID,
                            RefAnimCA::kClassID) {}
    void* Create(BOOL) override { return new RefAnimCA(); }
};

} // namespace

ClassDesc2* GetRefAnimCADesc() {
    static RefAnimCAClassDesc theDesc;
    return &theDesc;
}
