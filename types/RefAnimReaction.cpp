#include "types/RefAnimReaction.h"

#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"

WStr RefAnimReaction::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMREACTION));
}

namespace {

class RefAnimReactionClassDesc : public TorvanesClassDesc {
public:
    RefAnimReactionClassDesc()
        : TorvanesClassDesc(L"RefAnimReaction", IDS_CLASS_REFANIMREACTION, REFANIM_SUPERCLASS_ID,
                            RefAnimReaction::kClassID) {}
    void* Create(BOOL) override { return new RefAnimReaction(); }
};

} // namespace

ClassDesc2* GetRefAnimReactionDesc() {
    static RefAnimReactionClassDesc theDesc;
    return &theDesc;
}
