#pragma once
// The common shape of the standard classes that keep one parameter block as reference 0 and
// sub-animatable 0.

#include "sdk/iparamb2.h"

namespace host {

template <class Base> class BlockOwner : public Base {
public:
    IParamBlock2* Block() const { return pblock_; }

    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
    WStr SubAnimName(int i, bool) override { return i == 0 ? L"Parameters" : L""; }
    int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) override {
        return pblock_ && pblock_->ID() == id ? pblock_ : nullptr;
    }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(target);
    }
    // Gives copy a clone of the block and the base parts of a clone.
    void CloneBlockInto(BlockOwner* copy, RemapDir& remap) {
        copy->ReplaceReference(0, remap.CloneRef(pblock_));
        this->BaseClone(this, copy, remap);
    }

private:
    IParamBlock2* pblock_ = nullptr;
};

} // namespace host
