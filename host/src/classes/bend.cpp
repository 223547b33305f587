// The bend modifier: an object-space modifier whose settings are its parameter block (it does
// not deform: the stand-in's objects have no mesh).

#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/standardclasses.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

class Bend : public BlockOwner<OSModifier> {
public:
    Class_ID ClassID() override { return BEND_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Bend"; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new Bend;
        if (HasOwnName()) copy->SetName(GetName());
        CopySwitchesTo(copy);
        CloneBlockInto(copy, remap);
        return copy;
    }
};

BuiltinClassDesc theBendClass(
    L"Bend", SCLASS_OSMODIFIER, BEND_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* bend = new Bend;
        if (!loading) MakeAutoParamBlocks(&theBendClass, bend);
        return static_cast<Animatable*>(bend);
    },
    L"Modifiers");

ParamBlockDesc2 theBendParams(
    0, L"params", 0, &theBendClass, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
    {
        ParamDef(BEND_ANGLE, L"angle", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f),
        ParamDef(BEND_DIRECTION, L"direction", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f),
        ParamDef(BEND_AXIS, L"axis", TYPE_RADIOBTN_INDEX).Default(2).Range(0, 2),
    });

} // namespace
} // namespace host
