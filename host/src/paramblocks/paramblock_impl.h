#pragma once
// The storage behind IParamBlock2: per parameter index its items, each a plain value, a held
// reference (reference kinds) or a controller slot (animatable parameters).

#include <cstdint>
#include <vector>

#include "sdk/control.h"
#include "sdk/iparamb2.h"

namespace host {

struct ParamItem {
    ParamValue value;               // plain kinds (and the constant of animatable items)
    ReferenceTarget* ref = nullptr; // reference kinds held by the block
    Control* ctrl = nullptr;        // the controller of an animatable item
};

struct ParamSlot {
    std::vector<ParamItem> items;
};

// Which storage a parameter's items use.
enum class ParamStorage { Plain, Reference, OwnersReference };
ParamStorage StorageOf(const ParamDef& def);
// Whether each item of the parameter takes a reference number of the block.
bool TakesReferences(const ParamDef& def);
// The value kind (index of ParamValue) the parameter's base type stores; 0 for references.
std::size_t ValueKindOf(int type);
// The descriptor's default for one item, converted to the parameter's value kind.
ParamValue DefaultItemValue(const ParamDef& def);
// The controller superclass that drives a value kind; 0 for kinds no controller drives.
SClass_ID ControllerSuperClassFor(std::size_t kind);

} // namespace host

struct IParamBlock2::Impl {
    std::vector<host::ParamSlot> slots; // by parameter index
    ReferenceMaker* owner = nullptr;
    std::uint64_t ownerSerial = 0;

    // Where each reference number lives, and each parameter's first reference number: made
    // when first asked and again after the items of a parameter change in number, so that a
    // walk over the block's references does not count through the parameters at every step.
    struct RefPlace {
        int index; // the parameter's index
        int tab;   // the item's
    };
    std::vector<RefPlace> refPlaces; // by reference number
    std::vector<int> refBases;       // by parameter index, and one past the last
    bool refsKnown = false;
    // The reference places, made again when they are not known.
    static const std::vector<RefPlace>& RefPlaces(IParamBlock2& pb);
    // To call whenever a parameter's items change in number.
    static void ItemsResized(IParamBlock2& pb) { pb.impl_->refsKnown = false; }

    // Sizes every parameter as the descriptor says and fills in the defaults (no references).
    static void InitSlots(IParamBlock2& pb);
    static host::ParamItem* Item(IParamBlock2& pb, ParamID id, int tab);
    // The first reference number of parameter index.
    static int RefBase(IParamBlock2& pb, int index);

    // Raw edits for undo and loading: no accessor, no message, nothing recorded.
    static void RawSet(IParamBlock2& pb, ParamID id, int tab, const ParamValue& v);
    static void RawInsert(IParamBlock2& pb, ParamID id, int start,
                          const std::vector<ParamValue>& values);
    static void RawErase(IParamBlock2& pb, ParamID id, int start, int n);
    // Marks (id, tab) as the last notified item and sends REFMSG_CHANGE.
    static void Touch(IParamBlock2& pb, ParamID id, int tab);

    // The typed value paths behind GetValue/SetValue.
    static BOOL GetPlain(IParamBlock2& pb, ParamID id, TimeValue t, std::size_t kind,
                         ParamValue& out, Interval& valid, int tab);
    static BOOL SetPlain(IParamBlock2& pb, ParamID id, TimeValue t, ParamValue v, int tab);
    static BOOL GetRef(IParamBlock2& pb, ParamID id, TimeValue t, ReferenceTarget*& out,
                       Interval& valid, int tab);
    static BOOL SetRef(IParamBlock2& pb, ParamID id, TimeValue t, ReferenceTarget* v, int tab);
    // Whether a target may be stored in a parameter of this type.
    static bool Accepts(int type, ReferenceTarget* v);
};
