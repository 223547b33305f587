#pragma once
// The record of an animatable that references items it shares with others: nodes, its own
// parameter blocks, its path sub-animatables, two listed classes of superclass 0x200, and items
// with another dependent. A change of such an item reaches the animatable and comes back from
// it as a change message, which a plain record would take for a local change. This record keeps
// references of its own to those items (references 1..n, the held items): a change message from
// a held item (or from any target but the animatable) makes it let the animatable's next change
// message pass unmarked. The animatable's message 643 turns change marking off (part 0) and on
// (part 1).
//
// Saved: the base chunks inside chunk 0x29, then the held count in chunk 0x2a; the items are the
// host's references. A count that is negative or beyond the reference limit of a holder is a
// load error (the references are not in the chunk, so the count cannot be checked against the
// bytes that follow).

#include "refanim/RefAnim.h"
#include "types/heldrefs.h"

class RefAnimWithRefs : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30009, 0};
    static constexpr USHORT kHeldCountChunk = 0x2a;

    ~RefAnimWithRefs() override;

    Class_ID ClassID() override { return kClassID; }
    // The animatable and the held items; NumRefs is re-read by the host, never cached.
    int NumRefs() override { return Held.Count() + 1; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    // For the animatable the base's answer; the held items are no real dependencies.
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // Unless Modified: takes the shared items of a as the new held items (when it has any).
    RefResult SetAnim(Animatable* a) override;
    BOOL IsBaseKind(DWORD mask) override {
        return GetTypeCode() == static_cast<int>(kClassID.PartA());
    }
    WStr GetTypeName() override;

    int GetChangeFromHeldRef() const { return ChangeFromHeldRef; }
    int GetTrackChanges() const { return TrackChanges; }
    int NumHeldRefs() const { return Held.Count(); }
    ReferenceTarget* GetHeldRef(int i) const { return Held.At(i); }

protected:
    void SetReference(int i, RefTargetHandle target) override;
    // Whether item, referenced by a, is one that the record holds.
    static bool IsSharedItem(Animatable* a, ReferenceTarget* item);
    // Sizes the held table (new entries null); subclasses with references after the held ones
    // move them along.
    virtual void ResizeHeld(int count) { Held.Resize(count); }

    HeldRefTable Held;
    // 1 after a change message from a held item, until the animatable's next one.
    int ChangeFromHeldRef = 0;
    // 1 while change messages may mark the record (message 643 sets it).
    int TrackChanges = 1;
};

// Chunk 0x2a of a held count: the count, or a load error for a count the table cannot take.
IOResult ReadHeldCount(ILoad* iload, int& count);

ClassDesc2* GetRefAnimWithRefsDesc();
