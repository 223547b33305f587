#pragma once
// The record of an animatable (listed geometry and controller classes, among them the look-at
// controller) that keeps references of its own to everything the animatable references, as
// they were when it took the animatable: references 1..n are the animatable's references
// 0..n-1, each with a flag that says whether the item is independent of the animatable (one of
// its parameter blocks or sub-animatables, or an item with another dependent; never an item of
// class (0x1036, 0)).
//
// A change message of the animatable is told apart: the user re-pointed one of its references
// (they differ from the held ones: Modified), or only its own data changed (Toggled); a change
// message that comes from an independent held item just before lets the animatable's next one
// pass. After a reload a Toggled animatable stays, its independent references re-pointed to the
// reloaded animatable's, which it takes the place of.
//
// Saved: the base chunks inside chunk 0x29, the held count in 0x2a, then one chunk 0x2b per
// flag. A negative count, or one beyond the reference limit of a holder, is a load error; room
// is reserved only for what the flag chunks really hold.

#include "refanim/RefAnim.h"
#include "types/heldrefs.h"

class RefAnimIndepRefs : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30006, 0};
    static constexpr USHORT kHeldCountChunk = 0x2a;
    static constexpr USHORT kFlagChunk = 0x2b;

    ~RefAnimIndepRefs() override;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return Held.Count() + 1; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // For the animatable: Modified, Toggled or LocDep; the held items are no real dependencies.
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    WStr GetDataText() override;
    WStr GetTypeName() override;

    int NumHeldRefs() const { return Held.Count(); }
    ReferenceTarget* GetHeldRef(int i) const { return Held.At(i); }
    int GetIndependentFlag(int i) const {
        return i >= 0 && i < static_cast<int>(Flags.size()) ? Flags[static_cast<std::size_t>(i)]
                                                            : 0;
    }
    int GetChangeFromHeldRef() const { return ChangeFromHeldRef; }

    // Holds the tracked animatable's references again, with their flags.
    void Capture();
    // Modified (with undo) and 1 when the animatable's references differ from the held ones.
    int Compare();

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    IOResult LoadChunks(ILoad* iload);

    HeldRefTable Held;
    std::vector<int> Flags;
    int ChangeFromHeldRef = 0;
};

ClassDesc2* GetRefAnimIndepRefsDesc();
