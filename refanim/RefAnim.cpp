#include "refanim/RefAnim.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

RefAnim::RefAnim() = default;

RefAnim::~RefAnim() {
    DeleteAllRefs();
    for (int i = 0; i < Path.Count(); ++i)
        delete Path[i];
    Path.ZeroCount();
    PathByNumber.ZeroCount();
}

WStr RefAnim::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIM));
}

namespace {

class RefAnimClassDesc : public TorvanesClassDesc {
public:
    RefAnimClassDesc()
        : TorvanesClassDesc(L"RefAnim", IDS_CLASS_REFANIM, REFANIM_SUPERCLASS_ID,
                            RefAnim::kClassID) {}
    void* Create(BOOL) override { return new RefAnim(); }
};

} // namespace

ClassDesc2* GetRefAnimDesc() {
    static RefAnimClassDesc theDesc;
    return &theDesc;
}
