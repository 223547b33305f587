#include "records/RefBase.h"

#include "core/animprops.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

RefBase::RefBase(BOOL) {}

RefBase::~RefBase() {
    DeleteAllRefs();
}

WStr RefBase::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFBASE));
}

void RefBase::SetReference(int i, RefTargetHandle target) {
    if (i != 0) return;
    if (target_) RemoveAnimProperty(target_, this);
    target_ = target;
    if (target_) AddAnimProperty(target_, this);
}

RefBase* GetRefBaseOf(Animatable* anim) {
    if (!anim) return nullptr;
    return dynamic_cast<RefBase*>(FindAnimProperty(anim, REFBASE_PROPERTY_ID));
}

namespace {

class RefBaseClassDesc : public TorvanesClassDesc {
public:
    RefBaseClassDesc()
        : TorvanesClassDesc(L"RefBase", IDS_CLASS_REFBASE, REFBASE_SUPERCLASS_ID,
                            REFBASE_CLASS_ID) {}
    void* Create(BOOL loading) override { return new RefBase(loading); }
};

} // namespace

ClassDesc2* GetRefBaseDesc() {
    static RefBaseClassDesc theDesc;
    return &theDesc;
}
