#include "testanims.h"

#include "sdk/classdesc.h"

namespace refanimtest {

namespace {

class HolderClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"BlockHolderForTest"; }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    Class_ID ClassID() override { return Class_ID(0x7e57b10c, 7); }
    const wchar_t* Category() override { return L"Tests"; }
};

HolderClassDesc& HolderClass() {
    static HolderClassDesc cd;
    return cd;
}

ParamBlockDesc2& HolderBlockDesc() {
    static ParamBlockDesc2 desc(
        0, L"holderParams", 0, &HolderClass(), 0, 0,
        {
            ParamDef(kAmount, L"amount", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f),
            ParamDef(kCount, L"count", TYPE_INT).Default(3),
            ParamDef(kHidden, L"hidden", TYPE_FLOAT, P_ANIMATABLE | P_INVISIBLE),
            ParamDef(kFloats, L"floats", TYPE_FLOAT | TYPE_TAB, P_ANIMATABLE).TableSize(2),
            ParamDef(kMaterials, L"materials", TYPE_MTL_TAB).TableSize(2),
            ParamDef(kMap, L"map", TYPE_TEXMAP),
            ParamDef(kShown, L"", TYPE_REFTARG, P_SUBANIM),
            ParamDef(kLocked, L"locked", TYPE_FLOAT, P_ANIMATABLE | P_READ_ONLY),
            ParamDef(kColor, L"color", TYPE_RGBA, P_ANIMATABLE),
        });
    return desc;
}

} // namespace

BlockHolder::BlockHolder() {
    ReplaceReference(0, CreateParameterBlock2(&HolderBlockDesc(), this));
}

BlockHolder::~BlockHolder() {
    DeleteAllRefs();
}

} // namespace refanimtest
