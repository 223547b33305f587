// Local dependency: whether something of the user's own scene, outside the reference system,
// holds an animatable. The answer is cached on the animatable for one collect pass (one helper
// stamp); a cycle of dependents ends at an animatable whose flag already carries the stamp.

#include "refanim/RefAnimLocDep.h"

#include "core/animprops.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefBase.h"
#include "records/RefNode.h"
#include "sdk/custattrib.h"

namespace {

constexpr Class_ID kScriptHolder{0x2222, 0};
constexpr Class_ID kScriptedClasses[] = {
    {0xc80, 0}, {0xee448b23, 0}, {0x8d73b8aa, 0x90f2ee71}, {0x17356912, 0}};
constexpr Class_ID kIgnoredDependent{0x55293bb4, 0x4ad13dad};

bool IsScriptedClass(const Class_ID& cid) {
    for (const Class_ID& listed : kScriptedClasses)
        if (cid == listed) return true;
    return false;
}

enum class Verdict { Local, Skip, AsOther };

// A dependent of the reference-maker superclass.
Verdict RefMakerVerdict(RefAnim& asker, ReferenceMaker* d, Animatable* a) {
    if (d->ClassID() == CUSTATTRIB_CONTAINER_CLASS_ID) {
        Animatable* owner = static_cast<ICustAttribContainer*>(d)->GetOwner();
        if (!owner || !owner->IsRefMaker() || !owner->IsRefTarget()) return Verdict::Skip;
        return asker.ComputeLocDep(owner) ? Verdict::Local : Verdict::Skip;
    }
    if (d->ClassID() == kScriptHolder && IsScriptedClass(a->ClassID())) return Verdict::Local;
    if (d->ClassID() == kIgnoredDependent) return Verdict::Skip;
    return Verdict::AsOther;
}

// Another record counts only while it truly holds the animatable: a record by its Modified or
// Replaced bit (never by its own LocDep bit, which would keep itself alive), an item record by
// its dependency query.
bool RecordHolds(ReferenceMaker* d, Animatable* a) {
    if (d->SuperClassID() == REFANIM_SUPERCLASS_ID) {
        auto* record = dynamic_cast<RefAnim*>(d);
        return record &&
               (record->HoldsModifiedAnim() || record->TestOverriddenFlag(REFANIM_REPLACED));
    }
    auto* item = dynamic_cast<RefBase*>(d);
    return item && a->IsRefTarget() && item->DependsOnTarget(static_cast<ReferenceTarget*>(a));
}

} // namespace

LocDepFlag* RefAnim::FindLocDepFlag(Animatable* anim) {
    // Only a LocDepFlag answers its ID; the flag is looked up for every animatable a collect
    // pass meets.
    return anim ? static_cast<LocDepFlag*>(FindAnimProperty(anim, LOCDEPFLAG_PROPERTY_ID))
                : nullptr;
}

void RefAnim::AttachLocDepFlag(Animatable* anim, LocDepFlag* flag) {
    AddAnimProperty(anim, flag);
}

BOOL RefAnim::ComputeLocDep(Animatable* a) {
    if (!a) return FALSE;
    LocDepFlag* flag = FindLocDepFlag(a);
    const int stamp = GetHelperStamp();
    if (!flag) {
        flag = new LocDepFlag(0, stamp);
        AttachLocDepFlag(a, flag);
    } else if (flag->Stamp == stamp) {
        return flag->Result;
    } else {
        flag->Stamp = stamp;
    }

    int result = 0;
    if (a->IsRefTarget()) {
        DependentIterator it(static_cast<ReferenceTarget*>(a));
        while (ReferenceMaker* d = it.Next()) {
            const SClass_ID sc = d->SuperClassID();
            if (sc == SCLASS_NODE) {
                if (!GetRefNodeOf(d)) {
                    result = 1;
                    break;
                }
                continue;
            }
            if (sc == REFBASE_SUPERCLASS_ID || sc == REFANIM_SUPERCLASS_ID) {
                if (RecordHolds(d, a)) {
                    result = 1;
                    break;
                }
                continue;
            }
            if (sc == SCLASS_REFMAKER) {
                const Verdict verdict = RefMakerVerdict(*this, d, a);
                if (verdict == Verdict::Local) {
                    result = 1;
                    break;
                }
                if (verdict == Verdict::Skip) continue;
            }
            if (d->IsRefTarget() && ComputeLocDep(d)) {
                result = 1;
                break;
            }
        }
    }
    flag->Result = result;
    return result;
}

// ---- RefAnimLocDep ----------------------------------------------------------------------------

WStr RefAnimLocDep::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMLOCDEP));
}

RefTargetHandle RefAnimLocDep::Clone(RemapDir& remap) {
    auto* copy = new RefAnimLocDep();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimLocDep::Override(Animatable* root) {
    if (!Anim) return;
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found) return;
    SetAnim(found);
    PathByNumber = numbers;
}

namespace {

class RefAnimLocDepClassDesc : public TorvanesClassDesc {
public:
    RefAnimLocDepClassDesc()
        : TorvanesClassDesc(L"RefAnimLocDep", IDS_CLASS_REFANIMLOCDEP, REFANIM_SUPERCLASS_ID,
                            RefAnimLocDep::kClassID) {}
    void* Create(BOOL) override { return new RefAnimLocDep(); }
};

} // namespace

ClassDesc2* GetRefAnimLocDepDesc() {
    static RefAnimLocDepClassDesc theDesc;
    return &theDesc;
}
