// The Data Channel modifier: its operators are the items of a reference-target table; a parallel
// int table marks the entries whose operator was removed, which the block then names "Deleted".
// Both tables live in the block, so they are saved, loaded, cloned and undone with it.

#include "sdk/datachannel.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/paramitemnamer.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

// Besides the block, the modifier names operator items through ParamItemNamer.
class DataChannel : public BlockOwner<OSModifier>, public ParamItemNamer {
public:
    Class_ID ClassID() override { return DATA_CHANNEL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Data_Channel"; }

    // Only names items of DATA_CHANNEL_OPERATORS in this object's own block. An index past the end
    // of the removed table counts as not removed, because that table only grows on removal. For
    // example, with removed = [0,1], item 1 is "Deleted" and items 0 and 2 are not.
    bool GetParamItemName(IParamBlock2* block, ParamID id, int tabIndex, WStr& name) override {
        if (id != DATA_CHANNEL_OPERATORS || block != Block()) return false;
        if (tabIndex < 0 || tabIndex >= block->Count(DATA_CHANNEL_REMOVED) ||
            block->GetInt(DATA_CHANNEL_REMOVED, 0, tabIndex) == 0)
            return false;
        name = L"Deleted";
        return true;
    }

    // The name is copied only when set on the object itself, before the block is cloned.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new DataChannel;
        if (HasOwnName()) copy->SetName(GetName());
        CloneBlockInto(copy, remap);
        return copy;
    }
};

BuiltinClassDesc theDataChannelClass(
    L"Data_Channel", SCLASS_OSMODIFIER, DATA_CHANNEL_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* mod = new DataChannel;
        if (!loading) MakeAutoParamBlocks(&theDataChannelClass, mod);
        return static_cast<Animatable*>(static_cast<OSModifier*>(mod));
    },
    L"Modifiers");

ParamBlockDesc2 theDataChannelParams(
    0, L"params", 0, &theDataChannelClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(DATA_CHANNEL_OPERATORS, L"operators", TYPE_REFTARG | TYPE_TAB),
        ParamDef(DATA_CHANNEL_REMOVED, L"removedOperators", TYPE_INT | TYPE_TAB),
    });

// Yields block 0 only for a Data Channel, so the functions below return false for any other
// modifier or for null.
IParamBlock2* BlockOf(Modifier* mod) {
    return mod && mod->ClassID() == DATA_CHANNEL_CLASS_ID ? mod->GetParamBlock(0) : nullptr;
}

} // namespace

// The entry is nulled rather than deleted, so later operators keep their indices. Example: with 3
// operators and an empty removed table, removing 1 grows the removed table to [0,1].
bool RemoveDataChannelOperator(Modifier* mod, int i) {
    IParamBlock2* pb = BlockOf(mod);
    if (!pb || i < 0 || i >= pb->Count(DATA_CHANNEL_OPERATORS)) return false;
    if (pb->Count(DATA_CHANNEL_REMOVED) <= i) pb->SetCount(DATA_CHANNEL_REMOVED, i + 1);
    pb->SetValue(DATA_CHANNEL_REMOVED, 0, 1, i);
    pb->SetValue(DATA_CHANNEL_OPERATORS, 0, static_cast<ReferenceTarget*>(nullptr), i);
    return true;
}

// When i equals the count, the operator is appended. Its removed flag is cleared only if the
// removed table already reaches i.
bool SetDataChannelOperator(Modifier* mod, int i, ReferenceTarget* target) {
    IParamBlock2* pb = BlockOf(mod);
    const int count = pb ? pb->Count(DATA_CHANNEL_OPERATORS) : 0;
    if (!pb || i < 0 || i > count) return false;
    if (i == count) pb->SetCount(DATA_CHANNEL_OPERATORS, count + 1);
    if (i < pb->Count(DATA_CHANNEL_REMOVED)) pb->SetValue(DATA_CHANNEL_REMOVED, 0, 0, i);
    pb->SetValue(DATA_CHANNEL_OPERATORS, 0, target, i);
    return true;
}

} // namespace host
