#pragma once
// Pieces shared by the tests of the records that hold references of their own: an animatable
// whose references a test sets (none of them a sub-animatable unless asked), a call made while
// the host undoes, and records created on an animatable outside any owner.

#include <functional>
#include <vector>

#include "records/records_fixture.h"
#include "sdk/hold.h"
#include "sdk/iparamb2.h"
#include "sdk/scenehost.h"

namespace typestest {

// A geometry object that references what a test gives it. References listed in subs are also
// its sub-animatables, in that order; references listed in blocks are its parameter blocks.
// A change of a referenced item reaches its dependents as its own change.
class Referencer : public GeomObject {
public:
    explicit Referencer(int count) : refs_(static_cast<std::size_t>(count), nullptr) {}
    ~Referencer() override { DeleteAllRefs(); }
    Class_ID ClassID() override { return Class_ID(0x52454652, 0x54455354); }

    int NumRefs() override { return static_cast<int>(refs_.size()); }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NumRefs() ? refs_[static_cast<std::size_t>(i)] : nullptr;
    }
    int NumSubs() override { return static_cast<int>(subs.size()); }
    Animatable* SubAnim(int i) override {
        return i >= 0 && i < NumSubs() ? GetReference(subs[static_cast<std::size_t>(i)]) : nullptr;
    }
    WStr SubAnimName(int i, bool) override { return WStr(L"Sub"); }
    int SubNumToRefNum(int i) override {
        return i >= 0 && i < NumSubs() ? subs[static_cast<std::size_t>(i)] : -1;
    }
    int NumParamBlocks() override { return static_cast<int>(blocks.size()); }
    IParamBlock2* GetParamBlock(int i) override {
        return i >= 0 && i < NumParamBlocks()
                   ? dynamic_cast<IParamBlock2*>(GetReference(blocks[static_cast<std::size_t>(i)]))
                   : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    // Own data changed.
    void Touch(PartID part = PART_ALL) { NotifyDependents(FOREVER, part, REFMSG_CHANGE); }

    std::vector<int> subs;
    std::vector<int> blocks;

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < NumRefs()) refs_[static_cast<std::size_t>(i)] = target;
    }

private:
    std::vector<ReferenceTarget*> refs_;
};

// Runs call while the host undoes a step (IsUndoingOrRedoing answers yes meanwhile).
void CallWhileUndoing(std::function<void()> call);

// A plain target that references nothing and that only the test references.
ReferenceTarget* NewLoneTarget();

} // namespace typestest
