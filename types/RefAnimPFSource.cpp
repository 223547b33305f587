#include "types/RefAnimPFSource.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

RefAnimPFSource::RefAnimPFSource(int sourceFlag) : SourceFlag(sourceFlag) {}

WStr RefAnimPFSource::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMPFSOURCE));
}

namespace {

class RefAnimPFSourceClassDesc : public TorvanesClassDesc {
public:
    RefAnimPFSourceClassDesc()
        : TorvanesClassDesc(L"RefAnimPFSource", IDS_CLASS_REFANIMPFSOURCE, REFANIM_SUPERCLASS_ID,
                            RefAnimPFSource::kClassID) {}
    // Records read from a scene file start as sources.
    void* Create(BOOL) override { return new RefAnimPFSource(1); }
};

} // namespace

ClassDesc2* GetRefAnimPFSourceDesc() {
    static RefAnimPFSourceClassDesc theDesc;
    return &theDesc;
}
