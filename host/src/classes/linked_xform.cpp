// The linked-transform modifier: parameter block 0 holds the control node as node parameter 0
// ("control" in scripts); setting it sends REFMSG_CHANGE through the block, as every block
// change does. The stand-in does not move geometry with the node.

#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

constexpr Class_ID LINKED_XFORM_CLASS_ID(0xc4d33, 0);

class LinkedXForm : public BlockOwner<OSModifier> {
public:
    Class_ID ClassID() override { return LINKED_XFORM_CLASS_ID; }
    void GetClassName(WStr& s, bool localized) const override {
        s = localized ? L"Linked XForm" : L"Linked_XForm";
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new LinkedXForm;
        if (HasOwnName()) copy->SetName(GetName());
        CloneBlockInto(copy, remap);
        return copy;
    }
};

BuiltinClassDesc theLinkedXFormClass(
    L"Linked_XForm", SCLASS_OSMODIFIER, LINKED_XFORM_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* mod = new LinkedXForm;
        if (!loading) MakeAutoParamBlocks(&theLinkedXFormClass, mod);
        return static_cast<Animatable*>(mod);
    },
    L"Modifiers");

ParamBlockDesc2 theLinkedXFormParams(0, L"params", 0, &theLinkedXFormClass,
                                     P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
                                     {
                                         ParamDef(0, L"control", TYPE_INODE, 0),
                                     });

} // namespace
} // namespace host
