#pragma once
// A rig part that holds its block as reference 0 and a list of child controllers as references
// 1..n, which are its sub-animatables 0..n-1. The children are saved as references; the part
// saves only their count (in a chunk whose id the subclass gives), and loading makes that many
// empty slots for the references to fill. The slots follow SlotRestore, by reference index.

#include <cstddef>
#include <vector>

#include "sdk/iparamb2.h"
#include "src/cat/cat_common.h"

namespace host::cat {

class ChildListControl : public PartControl {
public:
    IParamBlock2* Block() { return block_; }
    int NumChildren() { return static_cast<int>(children_.size()); }
    Control* Child(int i) {
        return i >= 0 && i < NumChildren() ? children_[std::size_t(i)] : nullptr;
    }

    int NumRefs() override { return 1 + NumChildren(); }
    RefTargetHandle GetReference(int i) override {
        return i == 0 ? static_cast<RefTargetHandle>(block_) : Child(i - 1);
    }
    int NumSubs() override { return NumChildren(); }
    Animatable* SubAnim(int i) override { return Child(i); }
    int SubNumToRefNum(int subNum) override {
        return subNum >= 0 && subNum < NumChildren() ? subNum + 1 : -1;
    }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block_ : nullptr; }

    void InsertSlot(int ref) {
        if (ref >= 1 && ref <= NumRefs()) children_.insert(children_.begin() + (ref - 1), nullptr);
    }
    void EraseSlot(int ref) {
        if (ref >= 1 && ref < NumRefs()) children_.erase(children_.begin() + (ref - 1));
    }

protected:
    explicit ChildListControl(USHORT countChunk) : countChunk_(countChunk) {}

    // Copies the part and clones every reference (block and children) into copy.
    void CloneChildrenInto(ChildListControl* copy, RemapDir& remap) {
        CopyPartTo(copy);
        remap.AddEntry(this, copy);
        copy->children_.assign(children_.size(), nullptr);
        for (int i = 0; i < NumRefs(); ++i)
            copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
        BaseClone(this, copy, remap);
    }
    IOResult SaveMore(ISave* isave) override {
        const int n = NumChildren();
        ULONG written = 0;
        isave->BeginChunk(countChunk_);
        const IOResult res = isave->Write(&n, sizeof(n), &written);
        isave->EndChunk();
        return res;
    }
    // A count that cannot be read, is negative or is above kMaxChildren fails the load.
    IOResult LoadChunk(ILoad* iload, USHORT id) override {
        if (id != countChunk_) return IO_OK;
        int n = 0;
        ULONG read = 0;
        if (iload->Read(&n, sizeof(n), &read) != IO_OK || read != sizeof(n) || n < 0 ||
            n > kMaxChildren)
            return IO_ERROR;
        children_.assign(std::size_t(n), nullptr);
        return IO_OK;
    }
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0)
            block_ = dynamic_cast<IParamBlock2*>(target);
        else if (i >= 1 && i < NumRefs())
            children_[std::size_t(i - 1)] = dynamic_cast<Control*>(target);
    }

private:
    static constexpr int kMaxChildren = 1 << 12;
    const USHORT countChunk_;
    IParamBlock2* block_ = nullptr;
    std::vector<Control*> children_;
};

} // namespace host::cat
