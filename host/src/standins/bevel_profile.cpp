// The Bevel Profile modifier: a block and three further references; only the block is a
// sub-animatable. The references are saved, loaded and cloned like the block.

#include "sdk/bevelprofile.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/refmessages.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

class BevelProfile : public OSModifier {
public:
    ~BevelProfile() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return BEVEL_PROFILE_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Bevel_Profile"; }

    int NumRefs() override { return 4; }
    RefTargetHandle GetReference(int i) override { return i >= 0 && i < 4 ? refs_[i] : nullptr; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? refs_[0] : nullptr; }
    WStr SubAnimName(int i, bool) override { return i == 0 ? L"Parameters" : L""; }
    int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override {
        return i == 0 ? dynamic_cast<IParamBlock2*>(refs_[0]) : nullptr;
    }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                               RefMessage message, BOOL) override {
        if (message == REFMSG_CHANGE && hTarget && hTarget != refs_[3])
            NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        return REF_STOP;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BevelProfile;
        if (HasOwnName()) copy->SetName(GetName());
        copy->ReplaceReference(0, remap.CloneRef(refs_[0]));
        for (int i = 1; i < 4; ++i)
            copy->ReplaceReference(i, refs_[i]);
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < 4) refs_[i] = target;
    }

private:
    ReferenceTarget* refs_[4] = {};
};

BuiltinClassDesc theBevelProfileClass(
    L"Bevel_Profile", SCLASS_OSMODIFIER, BEVEL_PROFILE_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* mod = new BevelProfile;
        if (!loading) MakeAutoParamBlocks(&theBevelProfileClass, mod);
        return static_cast<Animatable*>(mod);
    },
    L"Modifiers");

ParamBlockDesc2 theBevelProfileParams(
    0, L"params", 0, &theBevelProfileClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(BEVEL_PROFILE_HEIGHT, L"height", TYPE_FLOAT).Default(10.0f),
        ParamDef(BEVEL_PROFILE_KEEP_OUTLINE, L"keepOutline", TYPE_INT).Default(1),
    });

} // namespace
} // namespace host
