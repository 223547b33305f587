// A world-space modifier, so that scenes and scripts can hold world-space stacks. It has no
// parameters of its own (the stand-in's objects have no mesh to displace).

#include "sdk/modifier.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

constexpr Class_ID DISPLACE_MESH_CLASS_ID(0x44534D57, 0x4D455348);

class DisplaceMesh : public WSModifier {
public:
    Class_ID ClassID() override { return DISPLACE_MESH_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Displace_Mesh"; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new DisplaceMesh;
        if (HasOwnName()) copy->SetName(GetName());
        CopySwitchesTo(copy);
        if (!IsEnabled()) copy->DisableMod();
        BaseClone(this, copy, remap);
        return copy;
    }
};

BuiltinClassDesc theDisplaceMeshClass(L"Displace_Mesh", SCLASS_WSMODIFIER, DISPLACE_MESH_CLASS_ID,
                                      MakeFactory<DisplaceMesh>(), L"Modifiers");

} // namespace
} // namespace host
