#include "blockowner.h"

namespace coretest {

namespace {

class OwnerClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"BlockOwnerForTest"; }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    Class_ID ClassID() override { return Class_ID(0x7e57c0de, 2); }
    const wchar_t* Category() override { return L"Tests"; }
};

OwnerClassDesc& OwnerClass() {
    static OwnerClassDesc cd;
    return cd;
}

} // namespace

ParamBlockDesc2& BlockOwnerDesc() {
    static ParamBlockDesc2 desc(
        0, L"ownerParams", 0, &OwnerClass(), 0, 0,
        {
            ParamDef(kTarget, L"target", TYPE_REFTARG),
            ParamDef(kLocked, L"locked", TYPE_REFTARG, P_READ_ONLY),
            ParamDef(kUnnamed, L"", TYPE_REFTARG),
            ParamDef(kList, L"list", TYPE_REFTARG | TYPE_TAB).TableSize(2),
            ParamDef(kAmount, L"amount", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f),
            ParamDef(kHidden, L"hidden", TYPE_REFTARG | 0x100),
        });
    return desc;
}

BlockOwner::BlockOwner(SClass_ID sc, Class_ID cls) : sc_(sc), cls_(cls) {
    ReplaceReference(0, CreateParameterBlock2(&BlockOwnerDesc(), this));
}

BlockOwner::~BlockOwner() {
    DeleteAllRefs();
}

void BlockOwner::SetReference(int i, RefTargetHandle t) {
    if (i == 0) block_ = static_cast<IParamBlock2*>(t);
}

} // namespace coretest
