#include "types/RefAnimIndepRefs.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/RefHolder.h"
#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "types/RefAnimWithRefs.h"
#include "types/typechunks.h"

namespace {

constexpr Class_ID kNeverIndependent{0x1036, 0};
// A count in a file only hints at how many flag chunks follow; no more is reserved ahead.
constexpr int kMaxReservedFlags = 1024;

bool IsBlockOf(Animatable* a, ReferenceTarget* item) {
    for (int j = 0; j < a->NumParamBlocks(); ++j)
        if (a->GetParamBlock(j) == item) return true;
    return false;
}

bool IsSubAnimOf(Animatable* a, ReferenceTarget* item) {
    for (int j = 0; j < a->NumSubs(); ++j)
        if (a->SubAnim(j) == item) return true;
    return false;
}

bool HasOtherUser(ReferenceTarget* item, Animatable* a) {
    DependentIterator it(item);
    while (ReferenceMaker* maker = it.Next())
        if (maker != a) return true;
    return false;
}

ReferenceMaker* AsMaker(Animatable* a) {
    return a && a->IsRefMaker() ? static_cast<ReferenceMaker*>(a) : nullptr;
}

} // namespace

RefAnimIndepRefs::~RefAnimIndepRefs() {
    // The base's destructor would only see reference 0.
    DeleteAllRefs();
}

RefTargetHandle RefAnimIndepRefs::GetReference(int i) {
    return i < 1 ? RefAnim::GetReference(i) : Held.At(i - 1);
}

void RefAnimIndepRefs::SetReference(int i, RefTargetHandle target) {
    if (i < 1)
        RefAnim::SetReference(i, target);
    else
        Held.Set(i - 1, target);
}

BOOL RefAnimIndepRefs::DependsOnAnim(ReferenceTarget* target) {
    if (target != Anim) return FALSE;
    return TestOverriddenFlag(REFANIM_MODIFIED | REFANIM_TOGGLED | REFANIM_LOCDEP) ? TRUE : FALSE;
}

void RefAnimIndepRefs::Capture() {
    ReferenceMaker* a = AsMaker(Anim);
    DeleteRefRange(this, 1, Held.Count());
    const int count = a ? a->NumRefs() : 0;
    Held.Resize(count);
    Flags.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (int i = 0; i < count; ++i) {
        ReferenceTarget* item = a->GetReference(i);
        if (!item) continue;
        // Held before the tests: the record is one of the item's dependents from here on.
        ReplaceReference(i + 1, item);
        int flag = 0;
        if (item->SuperClassID() == SCLASS_PARAMBLOCK2) {
            flag = IsBlockOf(a, item) ? 1 : 0;
        } else if (item->ClassID() == kNeverIndependent) {
            Flags[static_cast<std::size_t>(i)] = 0;
            continue;
        } else {
            flag = IsSubAnimOf(a, item) ? 1 : 0;
        }
        if (!flag && HasOtherUser(item, a)) flag = 1;
        Flags[static_cast<std::size_t>(i)] = flag;
    }
}

int RefAnimIndepRefs::Compare() {
    ReferenceMaker* a = AsMaker(Anim);
    if (!a) return 0;
    bool differs = a->NumRefs() != Held.Count();
    for (int i = 0; !differs && i < Held.Count(); ++i)
        differs = a->GetReference(i) != Held.At(i);
    if (!differs) return 0;
    SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return 1;
}

RefResult RefAnimIndepRefs::SetAnim(Animatable* a) {
    const RefResult res = RefAnim::SetAnim(a);
    if (Anim) Capture();
    return res;
}

void RefAnimIndepRefs::Collect(Animatable* root) {
    RefAnim::Collect(root);
    if (Anim) Compare();
}

RefResult RefAnimIndepRefs::NotifyRefChanged(const Interval&, RefTargetHandle hTarget,
                                             PartID& partID, RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() || message != REFMSG_CHANGE ||
        IgnoresChangeParts(partID))
        return REF_STOP;
    if (hTarget != Anim) {
        const int i = Held.IndexOf(hTarget);
        if (i >= 0 && GetIndependentFlag(i) == 1) ChangeFromHeldRef = 1;
        return REF_STOP;
    }
    if (TestOverriddenFlag(REFANIM_MODIFIED)) return REF_STOP;
    if (ChangeFromHeldRef) {
        ChangeFromHeldRef = 0;
        return REF_STOP;
    }
    if (!Compare()) SetOverriddenFlag(REFANIM_TOGGLED, TRUE, TRUE);
    return REF_STOP;
}

void RefAnimIndepRefs::Override(Animatable* root) {
    Animatable* local = Anim;
    if (!local) return;
    if (TestOverriddenFlag(REFANIM_REPLACED | REFANIM_MODIFIED)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers) || !found ||
        found->ClassID() != local->ClassID())
        return;
    if (found != local) {
        if (!TestOverriddenFlag(REFANIM_TOGGLED)) {
            SetAnim(found);
        } else {
            ReferenceMaker* l = AsMaker(local);
            ReferenceMaker* n = AsMaker(found);
            if (l && n && l->NumRefs() == n->NumRefs()) {
                const std::uint64_t serial = l->HostSerial();
                for (int i = 0; i < l->NumRefs() && host::IsLive(l, serial); ++i)
                    if (GetIndependentFlag(i) == 1) l->ReplaceReference(i, n->GetReference(i));
                TransferAndDelete(found, local);
                Capture();
            } else {
                TransferRefsSimple(found, local);
            }
        }
    }
    PathByNumber = numbers;
}

// The copy keeps the independence flags, which are the animatable's (by reference index): a
// copy of a reference overrides a Toggled animatable with them as a reload does. The held items
// are not copied; the copy holds its own when it next captures.
RefTargetHandle RefAnimIndepRefs::Clone(RemapDir& remap) {
    auto* copy = new RefAnimIndepRefs();
    BaseClone(this, copy, remap);
    copy->Flags = Flags;
    return copy;
}

WStr RefAnimIndepRefs::GetDataText() {
    WStr text = RefAnim::GetDataText();
    text += L"\nanimRefs: \n";
    for (int i = 0; i < Held.Count(); ++i) {
        const auto address = reinterpret_cast<std::intptr_t>(Held.At(i));
        text += std::to_wstring(address).c_str();
        text += L" - ";
        text += std::to_wstring(GetIndependentFlag(i)).c_str();
        text += L"\n";
    }
    return text;
}

IOResult RefAnimIndepRefs::Save(ISave* isave) {
    if (const IOResult base = typechunks::WriteBaseChunk(*this, isave); base != IO_OK) return base;
    const int count = Held.Count();
    IOResult chunk = typechunks::WriteValueChunk(isave, kHeldCountChunk, count);
    for (int i = 0; chunk == IO_OK && i < count; ++i)
        chunk = typechunks::WriteValueChunk(isave, kFlagChunk, GetIndependentFlag(i));
    return chunk;
}

IOResult RefAnimIndepRefs::LoadChunks(ILoad* iload) {
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        switch (id) {
        case kHeldCountChunk: {
            int count = 0;
            const IOResult res = ReadHeldCount(iload, count);
            if (res == IO_OK)
                Flags.reserve(static_cast<std::size_t>(std::min(count, kMaxReservedFlags)));
            return res;
        }
        case kFlagChunk: {
            int flag = 0;
            if (typechunks::ReadValue(iload, flag) != IO_OK ||
                static_cast<int>(Flags.size()) >= RefHolderInterface::kMaxRefs)
                return IO_ERROR;
            Flags.push_back(flag);
            return IO_OK;
        }
        default:
            return IO_OK;
        }
    });
}

IOResult RefAnimIndepRefs::Load(ILoad* iload) {
    const IOResult res = LoadChunks(iload);
    if (res != IO_OK) {
        DeleteRefRange(this, 1, Held.Count());
        Held.Resize(0);
        Flags.clear();
        return res;
    }
    Held.Resize(static_cast<int>(Flags.size()));
    return IO_OK;
}

WStr RefAnimIndepRefs::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMINDEPREFS));
}

namespace {

class RefAnimIndepRefsClassDesc : public TorvanesClassDesc {
public:
    RefAnimIndepRefsClassDesc()
        : TorvanesClassDesc(L"RefAnimIndepRefs", IDS_CLASS_REFANIMINDEPREFS, REFANIM_SUPERCLASS_ID,
                            RefAnimIndepRefs::kClassID) {}
    void* Create(BOOL) override { return new RefAnimIndepRefs(); }
};

} // namespace

ClassDesc2* GetRefAnimIndepRefsDesc() {
    static RefAnimIndepRefsClassDesc theDesc;
    return &theDesc;
}
