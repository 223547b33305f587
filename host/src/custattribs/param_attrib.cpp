// A stand-in custom attribute with one parameter block (a float "value" and a string "note");
// any change of its block reaches its dependents as REFMSG_CUSTATTRIB_CHANGED.

#include "sdk/custattrib.h"
#include "sdk/iparamb2.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

class ParamAttrib : public BlockOwner<CustAttrib> {
public:
    Class_ID ClassID() override { return PARAM_ATTRIB_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"ParamAttrib"; }
    const wchar_t* GetName(bool) override { return L"Attributes"; }

    // The block's own change goes up as it is; the attribute adds its own message.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                               RefMessage message, BOOL) override {
        if (message == REFMSG_CHANGE && hTarget == Block())
            NotifyDependents(FOREVER, PART_ALL, REFMSG_CUSTATTRIB_CHANGED);
        return REF_SUCCEED;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ParamAttrib;
        copy->SetCanCopyAnim(CanCopyAnim());
        CloneBlockInto(copy, remap);
        return copy;
    }
};

BuiltinClassDesc theParamAttribClass(
    L"ParamAttrib", SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* ca = new ParamAttrib;
        if (!loading) MakeAutoParamBlocks(&theParamAttribClass, ca);
        return static_cast<Animatable*>(ca);
    },
    L"Custom Attributes", 0);

ParamBlockDesc2 theParamAttribParams(0, L"attributes", 0, &theParamAttribClass, P_AUTO_CONSTRUCT, 0,
                                     {
                                         ParamDef(0, L"value", TYPE_FLOAT, P_ANIMATABLE),
                                         ParamDef(1, L"note", TYPE_STRING).Default(L""),
                                     });

} // namespace
} // namespace host
