// A selection modifier of the stand-in's own: no parameters, references or sub-animatables; what
// it keeps is its local data per context (see sdk/localselection.h). The stand-in's objects have
// no mesh, so it selects nothing for real.

#include "sdk/localselection.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

constexpr Class_ID LOCAL_SELECT_CLASS_ID(0x4c53454c, 0x4d4f4446);

class LocalSelect : public OSModifier {
public:
    Class_ID ClassID() override { return LOCAL_SELECT_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Local_Select"; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new LocalSelect;
        if (HasOwnName()) copy->SetName(GetName());
        if (!IsEnabled()) copy->DisableMod();
        BaseClone(this, copy, remap);
        return copy;
    }
};

BuiltinClassDesc theLocalSelectClass(L"Local_Select", SCLASS_OSMODIFIER, LOCAL_SELECT_CLASS_ID,
                                     MakeFactory<LocalSelect>(), L"Modifiers");

} // namespace
} // namespace host
