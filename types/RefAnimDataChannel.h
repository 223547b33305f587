#pragma once
// The record of a Data Channel modifier. It remembers the targets of the modifier's operator
// list (parameter 2 of block 0; an entry labelled "Deleted" counts as empty) and marks the
// modifier Modified when the list differs at a collect. A Modified record puts its own modifier
// in the reloaded one's place in the stack. The remembered targets are only compared, never
// used, and are not saved: the record fills them again when it takes its modifier, and a
// record read from a scene reads them from the modifier kept there once the open has ended
// (or at its first collect, when that comes first), so a list it never read marks nothing.

#include "refanim/RefAnim.h"

struct NotifyInfo;

class RefAnimDataChannel : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0035, 0};

    ~RefAnimDataChannel() override;
    Class_ID ClassID() override { return kClassID; }
    IOResult Load(ILoad* iload) override;
    // The change message of an edit the host holds puts the Modified bit as it is on the undo
    // system with the edit: the edit undone after a collect leaves no mark.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // Outside a load or an advanced reset, a record that takes a modifier counts as a local
    // change.
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    WStr GetTypeName() override;

    virtual void StoreListTargets();
    // Sets Modified (with undo) at the first difference from the stored list; a list not read
    // yet is read instead.
    virtual void CompareListTargets();
    const Tab<ReferenceTarget*>& GetListTargets() const { return ListTargets; }
    bool IsListPending() const { return ListPending; }

protected:
    Tab<ReferenceTarget*> ListTargets;

private:
    // Reads the list of a record read from a scene once the operation that opened it ends.
    static void OnOperationEnd(void* param, NotifyInfo* info);
    void StopWaiting();

    // Read from a scene, the list not read yet.
    bool ListPending = false;
    bool Waiting = false;
};

ClassDesc2* GetRefAnimDataChannelDesc();
