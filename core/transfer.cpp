#include "core/transfer.h"

#include "core/errors.h"
#include "sdk/iparamb2.h"
#include "sdk/pfobject.h"

#include <initializer_list>
#include <optional>

namespace {

// The owner of the last parameter block ShouldTransferReference examined, for the error text.
SClass_ID lastPblock2OwnerSuperClass = 0;
Class_ID lastPblock2OwnerClass(0, 0);

constexpr SClass_ID kRefBaseSuperClass = 0x8663dfa6;
constexpr SClass_ID kRecordSuperClassID = 0x8663dfa8;
constexpr PartID kAllParts = 0x800037ff;

bool FirstPartIsOneOf(const Class_ID& cls, std::initializer_list<ULONG> parts) {
    for (ULONG part : parts)
        if (cls.PartA() == part) return true;
    return false;
}

// Owners whose blocks always give their references up.
bool IsTransferringOwner(ReferenceMaker* owner) {
    const SClass_ID sc = owner->SuperClassID();
    const Class_ID cls = owner->ClassID();
    switch (sc) {
    case SCLASS_CTRL_POSITION:
        return FirstPartIsOneOf(cls, {0x2011, 0x2019, 0x79697d2a});
    case SCLASS_CTRL_ROTATION:
        return FirstPartIsOneOf(cls, {0x2020, 0x2021});
    case SCLASS_CTRL_MATRIX3:
        return FirstPartIsOneOf(cls, {0x873fe764, 0x21c71167, 0x78724378});
    case SCLASS_GEOMOBJECT:
        return cls == Class_ID(0x50320c9a, 0);
    case SCLASS_HELPER: {
        if (cls == Class_ID(0x74f93b03, 0x1eb34300)) return true;
        Object* pf = GetPFObject(dynamic_cast<Object*>(owner));
        return pf && pf->GetInterface(PFOBJECT_INTERFACE) != nullptr;
    }
    case SCLASS_OSMODIFIER:
        return cls == Class_ID(0xc4d33, 0);
    default:
        return false;
    }
}

// The block's answer for reference i: false for a reference no parameter accounts for and for
// read-only or unnamed parameters; nullopt when the owner's own answer is to be asked.
std::optional<bool> BlockAnswer(IParamBlock2* pb, int i) {
    ReferenceMaker* owner = pb->GetOwner();
    if (!owner) return false;
    lastPblock2OwnerClass = owner->ClassID();
    lastPblock2OwnerSuperClass = owner->SuperClassID();
    // Two particle helpers keep their blocks' references, although they are Particle Flow
    // objects like the helpers that give them up.
    if (owner->SuperClassID() == SCLASS_HELPER &&
        (owner->ClassID() == Class_ID(0x74f93b07, 0x1eb34300) ||
         owner->ClassID() == Class_ID(0x74f93b04, 0x1eb34300)))
        return false;
    if (IsTransferringOwner(owner)) return true;

    const ParamDef* found = nullptr;
    for (int index = 0; index < pb->NumParams() && !found; ++index) {
        const ParamID id = pb->IndextoID(index);
        const int type = pb->GetParameterType(id);
        if (type & (0x100 | 0x200)) continue;
        const int items = ParamIsTable(type) ? pb->Count(id) : 1;
        for (int item = 0; item < items; ++item) {
            if (pb->GetRefNum(id, item) == i) {
                found = &pb->GetParamDef(id);
                break;
            }
        }
    }
    if (!found) return false;
    if ((found->flags & P_READ_ONLY) || !found->int_name || !*found->int_name) return false;
    return std::nullopt;
}

} // namespace

bool ShouldTransferReference(ReferenceTarget*, ReferenceMaker* maker, int i) {
    const SClass_ID sc = maker->SuperClassID();
    const Class_ID cls = maker->ClassID();
    switch (sc) {
    case SCLASS_CTRL_MATRIX3:
        if (cls == Class_ID(0x78724378, 0x008a4fd9) || cls == Class_ID(0x21c71167, 0x692d0dd7))
            return false;
        break;
    case kRefBaseSuperClass:
    case kRecordSuperClassID:
        return true;
    case SCLASS_REFTARGET_CONTAINER:
        if (cls == Class_ID(0, 0)) return false;
        break;
    case SCLASS_GEOMOBJECT:
        if (cls == Class_ID(0x74f93b02, 0x1eb34300)) return false;
        break;
    case SCLASS_HELPER:
        if (cls == Class_ID(0x74f93b01, 0x1eb34300) || cls == Class_ID(0x74f93b07, 0x1eb34300))
            return false;
        break;
    case SCLASS_REFMAKER:
        if (cls == Class_ID(0, 0) || cls == Class_ID(0x125a4394, 0x78fa5578)) return false;
        break;
    case SCLASS_PARAMBLOCK2:
        if (auto answer = BlockAnswer(static_cast<IParamBlock2*>(maker), i)) return *answer;
        break;
    default:
        break;
    }
    return maker->MayTransferReference(i) != FALSE;
}

void ThrowTransferError(const RefMakerTab& visited, const MAXException* inner) {
    WStr text(L"Error Transferring Node References\nDependents:");
    for (int i = 0; i < visited.Count(); ++i)
        text += WStr(L"\n") + DescribeDependents(visited[i]);
    WStr owner;
    owner.printf(L"\nLatest Pblock2 Owner: SuperClassID:%d ClassID: (%d,%d)",
                 static_cast<int>(lastPblock2OwnerSuperClass),
                 static_cast<int>(lastPblock2OwnerClass.PartA()),
                 static_cast<int>(lastPblock2OwnerClass.PartB()));
    ThrowWithCause(text + owner, inner);
}

void TransferDependents(ReferenceTarget* oldTarget, ReferenceTarget* newTarget, int notify) {
    RefMakerTab visited;
    try {
        // The iterator walks the dependents as they were when it was made: the replacements
        // below take makers off this very list.
        DependentIterator it(oldTarget);
        while (ReferenceMaker* maker = it.Next()) {
            visited.Append(1, &maker);
            for (int i = 0; i < maker->NumRefs(); ++i) {
                if (maker->GetReference(i) == oldTarget &&
                    ShouldTransferReference(oldTarget, maker, i))
                    maker->ReplaceReference(i, newTarget, TRUE);
            }
        }
        if (notify) {
            newTarget->NotifyDependents(FOREVER, kAllParts, REFMSG_SUBANIM_STRUCTURE_CHANGED,
                                        NOTIFY_ALL_SCLASSES, TRUE);
            newTarget->NotifyDependents(FOREVER, kAllParts, REFMSG_CHANGE, NOTIFY_ALL_SCLASSES,
                                        TRUE);
        }
    } catch (const MAXException& e) {
        ThrowTransferError(visited, &e);
    } catch (...) {
        ThrowTransferError(visited, nullptr);
    }
}

bool CanTransferReferences(Animatable* first, Animatable* second, Animatable* firstParent) {
    if (!first || !second || first->ClassID() != second->ClassID()) return false;
    if (!second->AcceptsTransferredAnim()) return false;
    if (second->IsRefTarget() && !static_cast<ReferenceTarget*>(second)->AcceptsTransferredRefs())
        return false;
    if (first->CanCopyAnim()) return true;
    const SClass_ID sc = first->SuperClassID();
    const Class_ID cls = first->ClassID();
    const bool listed = (sc == SCLASS_CTRL_FLOAT && cls == Class_ID(0x72930021, 0x06951211)) ||
                        (sc == SCLASS_CTRL_POINT3 && cls == Class_ID(0x69f672c0, 0x27927afa)) ||
                        (sc == SCLASS_CTRL_ROTATION && cls == Class_ID(0x19357028, 0x428c5294));
    if (!listed) return true;
    if (!firstParent || firstParent->SuperClassID() != SCLASS_PARAMBLOCK2) return false;
    ReferenceMaker* owner = static_cast<IParamBlock2*>(firstParent)->GetOwner();
    return owner && owner->ClassID() == Class_ID(0x848361cb, 0x913cc083);
}

RefResult ReplaceReferenceQuietly(ReferenceMaker* maker, int i, ReferenceTarget* target) {
    struct MessagesBackOn {
        ~MessagesBackOn() { EnableRefMsgs(); }
    } backOn;
    DisableRefMsgs();
    return maker->ReplaceReference(i, target, TRUE);
}
