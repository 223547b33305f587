#pragma once
// An owner of one parameter block whose superclass and Class_ID a test chooses, for the rules
// that depend on a block's owner. The block's references, in order:
//   0 "target" (reference target)      1 "locked" (read-only reference target)
//   2 unnamed reference target          3, 4 "list" (table of two reference targets)
//   5 "amount" (animatable float: its controller slot)
//   6 a reference target whose type carries the bit 0x100, which no parameter accounts for

#include "sdk/classdesc.h"
#include "sdk/iparamb2.h"

namespace coretest {

enum : ParamID {
    kTarget = 0,
    kLocked = 1,
    kUnnamed = 2,
    kList = 3,
    kAmount = 4,
    kHidden = 5,
};

class BlockOwner : public ReferenceTarget {
public:
    BlockOwner(SClass_ID sc, Class_ID cls);
    ~BlockOwner() override;
    SClass_ID SuperClassID() override { return sc_; }
    Class_ID ClassID() override { return cls_; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? block_ : nullptr; }
    IParamBlock2* Block() const { return block_; }

protected:
    void SetReference(int i, RefTargetHandle t) override;

private:
    SClass_ID sc_;
    Class_ID cls_;
    IParamBlock2* block_ = nullptr;
};

// The descriptor of the owners' blocks.
ParamBlockDesc2& BlockOwnerDesc();

// A plain reference target for the block's reference parameters.
class Item : public ReferenceTarget {
public:
    Class_ID ClassID() override { return Class_ID(0x7e57c0de, 1); }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
};

} // namespace coretest
