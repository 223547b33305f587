// The class of parameter blocks (the scene reader makes blocks through it) and the automatic
// construction of a class's blocks.

#include "src/classes/builtin_class.h"
#include "src/paramblocks/paramblock_impl.h"

namespace {
host::BuiltinClassDesc theParamBlock2Class(
    L"ParamBlock2", SCLASS_PARAMBLOCK2, Class_ID(0x82, 0),
    [](BOOL) -> void* { return new IParamBlock2(nullptr, nullptr); }, L"", 0);
} // namespace

namespace host {

void MakeAutoParamBlocks(ClassDesc2* cd, ReferenceMaker* owner) {
    if (!cd || !owner) return;
    for (int i = 0; i < cd->NumParamBlockDescs(); ++i) {
        ParamBlockDesc2* desc = cd->GetParamBlockDesc(i);
        if (!desc || !(desc->flags & P_AUTO_CONSTRUCT)) continue;
        IParamBlock2* pb = CreateParameterBlock2(desc, owner);
        // An owner without that reference slot cannot take the block.
        if (owner->ReplaceReference(desc->ref_no, pb) != REF_SUCCEED) pb->DeleteThis();
    }
}

} // namespace host

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
    host::MakeAutoParamBlocks(this, owner);
}
