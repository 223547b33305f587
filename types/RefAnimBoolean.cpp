/*
 * Watches a Boolean object's operands and marks the record Modified when the user changes them.
 * Setting reference 0 stores the operands' objects, names, active states and solo index through
 * the geometry or shape Boolean interface. Collect compares operand names, and NotifyRefChanged
 * compares the active states and solo index on a change, and the operand objects on a replacement.
 * A mark that came from names alone is withdrawn if the names return to the file's.
 */
#include "types/RefAnimBoolean.h"

#include <algorithm>
#include <string>

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "records/RefBase.h"
#include "refanim/pathview.h"
#include "sdk/booleans.h"
#include "sdk/fpvalue.h"
#include "sdk/mxs.h"
#include "sdk/refmessages.h"

namespace {

// The Boolean interface an object answers, the first one first; null for neither.
FPInterface* BooleanInterfaceOf(Animatable* a, bool* first) {
    // The geometry interface is tried before the shape one; first tells the callers which set of
    // function ids to invoke.
    if (!a) return nullptr;
    if (auto* fpi = dynamic_cast<FPInterface*>(a->GetInterface(BOOLEAN_GEOMETRY_INTERFACE))) {
        *first = true;
        return fpi;
    }
    *first = false;
    return dynamic_cast<FPInterface*>(a->GetInterface(BOOLEAN_SHAPE_INTERFACE));
}

int FirstOperandSub(Animatable* a) {
    // Operands sit at every second sub-anim, starting at 1 for the geometry class and at 3
    // otherwise.
    return a->ClassID().PartA() == BOOLEAN_GEOMETRY_CLASS_ID.PartA() ? 1 : 3;
}

int NumOperandsOf(Animatable* a) {
    // Example: a geometry object with 7 subs has (7-1)/2 = 3 operands at subs 1, 3 and 5; a shape
    // object with 0 subs gives (0-3)/2 = -1, which callers clamp.
    return (a->NumSubs() - FirstOperandSub(a)) / 2;
}

Animatable* OperandObject(Animatable* a, int i) {
    return a->SubAnim(FirstOperandSub(a) + 2 * i);
}

WStr OperandName(Animatable* a, int i) {
    return GetSubAnimName(a, FirstOperandSub(a) + 2 * i);
}

// Operand i's active state: the negation of what the interface's "off" function wrote.
int ActiveState(FPInterface* fpi, bool first, int i) {
    // off stays FALSE unless the function writes it, in which case the operand counts as active.
    BOOL off = FALSE;
    FPParams params{FPValue::Index(i), FPValue::BoolRef(&off)};
    fpi->Invoke(first ? BOOLEAN_GEOMETRY_FN_OPERAND_OFF : BOOLEAN_SHAPE_FN_OPERAND_OFF, &params);
    return off ? 0 : 1;
}

int SoloIndexOf(FPInterface* fpi, bool first) {
    int solo = 0;
    FPParams params{FPValue::IntRef(&solo)};
    fpi->Invoke(first ? BOOLEAN_GEOMETRY_FN_SOLO : BOOLEAN_SHAPE_FN_SOLO, &params);
    return solo;
}

} // namespace

RefAnimBoolean::~RefAnimBoolean() {
    FreeNames();
}

void RefAnimBoolean::FreeNames() {
    // The names are heap WStr objects owned by the record.
    for (int i = 0; i < OperandNames.Count(); ++i)
        delete OperandNames[i];
    OperandNames.ZeroCount();
}

WStr RefAnimBoolean::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMBOOLEAN));
}

void RefAnimBoolean::SetReference(int i, RefTargetHandle target) {
    RefAnim::SetReference(i, target);
    // A new target clears the names-only mark, and the operands are stored again only when Anim is
    // set after the base call.
    if (i == 0) MarkedByNamesOnly = false;
    if (i == 0 && Anim) StoreOperands();
}

void RefAnimBoolean::StoreOperands() {
    bool first = false;
    FPInterface* fpi = BooleanInterfaceOf(Anim, &first);
    // Without either interface the previous snapshot stays as it was.
    if (!fpi) return;
    const int count = NumOperandsOf(Anim);
    FreeNames();
    // A negative operand count clamps the arrays to zero length.
    OperandObjects.SetCount(std::max(count, 0));
    OperandNames.SetCount(std::max(count, 0));
    ActiveStates.SetCount(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        OperandObjects[i] = OperandObject(Anim, i);
        OperandNames[i] = new WStr(OperandName(Anim, i));
        ActiveStates[i] = ActiveState(fpi, first, i);
    }
    SoloIndex = SoloIndexOf(fpi, first);
}

RefTargetHandle RefAnimBoolean::Clone(RemapDir& remap) {
    auto* copy = new RefAnimBoolean();
    BaseClone(this, copy, remap);
    return copy;
}

void RefAnimBoolean::Collect(Animatable* root) {
    RefAnim::Collect(root);
    if (!Anim) return;
    const int count = NumOperandsOf(Anim);
    bool differs = count != OperandNames.Count();
    for (int i = 0; !differs && i < count; ++i)
        differs = !(OperandName(Anim, i) == *OperandNames[i]);
    if (differs) {
        // Already Modified: MarkModified is called again, and the names-only mark keeps its value.
        if (TestOverriddenFlag(REFANIM_MODIFIED)) {
            MarkModified();
            return;
        }
        // Comparing the owner's record count before and after the mark shows whether it added
        // records below this one.
        const int before = Owner ? Owner->NumRefAnims() : 0;
        MarkModified();
        // Only a mark that took no record below this one can be taken back.
        MarkedByNamesOnly = !Owner || Owner->NumRefAnims() == before;
    } else if (MarkedByNamesOnly && TestOverriddenFlag(REFANIM_MODIFIED)) {
        // The names are the file's again (the rename was undone after the collect that marked
        // them): the mark goes, so that the file's later names arrive.
        SetOverriddenFlag(REFANIM_MODIFIED, FALSE, TRUE);
        MarkedByNamesOnly = false;
    }
}

void RefAnimBoolean::MarkByMessage() {
    MarkModified();
    MarkedByNamesOnly = false;
}

RefResult RefAnimBoolean::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                           RefMessage message, BOOL) {
    // Only changes of this record's own object, outside operations and undo/redo, are looked at.
    if (GetOperationState() != OpIdle || IsUndoingOrRedoing() || !Anim || hTarget != Anim)
        return REF_STOP;
    if (message == REFMSG_CHANGE) {
        bool first = false;
        FPInterface* fpi = BooleanInterfaceOf(Anim, &first);
        // Without either interface there is nothing to compare.
        if (!fpi) return REF_STOP;
        const int count = NumOperandsOf(Anim);
        // A changed operand count marks the record without comparing states one by one.
        if (count != ActiveStates.Count()) {
            MarkByMessage();
        } else {
            for (int i = 0; i < count; ++i) {
                if (ActiveState(fpi, first, i) != ActiveStates[i]) {
                    MarkByMessage();
                    break;
                }
            }
        }
        // The solo index is checked even after a state mismatch has marked the record, so
        // MarkByMessage may run twice.
        if (SoloIndexOf(fpi, first) != SoloIndex) MarkByMessage();
    } else if (message == REFMSG_BOOLEAN_OPERAND_REPLACED) {
        const int count = NumOperandsOf(Anim);
        // Replacements are found by comparing object pointers, not names.
        bool differs = count != OperandObjects.Count();
        for (int i = 0; !differs && i < count; ++i)
            differs = OperandObject(Anim, i) != OperandObjects[i];
        if (differs) MarkByMessage();
    }
    return REF_STOP;
}

WStr RefAnimBoolean::GetDataText() {
    WStr text = RefAnim::GetDataText();
    text += L"\nOperands: ";
    for (int i = 0; i < OperandNames.Count(); ++i) {
        text += *OperandNames[i];
        text += L" (";
        // The operand's address number shows which object was stored, not its name.
        text += WStr(std::to_wstring(AddressNumber(OperandObjects[i])));
        text += L"), ";
    }
    text += L"\nActive States: ";
    for (int i = 0; i < ActiveStates.Count(); ++i) {
        text += WStr(std::to_wstring(ActiveStates[i]));
        text += L", ";
    }
    text += L"\nSolo Index: ";
    text += WStr(std::to_wstring(SoloIndex));
    return text;
}

void RefAnimBoolean::PrintData() {
    RefAnim::PrintData();
}

namespace {

class RefAnimBooleanClassDesc : public TorvanesClassDesc {
public:
    RefAnimBooleanClassDesc()
        : TorvanesClassDesc(L"RefAnimBoolean", IDS_CLASS_REFANIMBOOLEAN, REFANIM_SUPERCLASS_ID,
                            RefAnimBoolean::kClassID) {}
    void* Create(BOOL) override { return new RefAnimBoolean(); }
};

} // namespace

ClassDesc2* GetRefAnimBooleanDesc() {
    // The descriptor is a single function-local static, created on first call.
    static RefAnimBooleanClassDesc theDesc;
    return &theDesc;
}
