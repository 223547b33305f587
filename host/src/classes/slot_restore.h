#pragma once
// Undo of a null slot inserted into or erased from a list of references (libraries and
// containers). The reference held in the slot is undone by the host's own record, which the
// list edits put on the other side of this one.

#include <cstdint>

#include "sdk/hold.h"
#include "sdk/reference.h"

namespace host {

template <class List> class SlotRestore : public RestoreObj {
public:
    // inserted: the edit inserted the slot at index (else it erased it).
    SlotRestore(List* list, int index, bool inserted)
        : list_(list), serial_(list->HostSerial()), index_(index), inserted_(inserted) {}
    void Restore(int) override { Apply(!inserted_); }
    void Redo() override { Apply(inserted_); }

private:
    void Apply(bool insert) {
        if (!IsLive(list_, serial_)) return;
        if (insert)
            list_->InsertSlot(index_);
        else
            list_->EraseSlot(index_);
        list_->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    List* list_;
    std::uint64_t serial_;
    int index_;
    bool inserted_;
};

// Inserts a slot at index, recorded for undo, and sets target into it.
template <class List> void InsertRecorded(List* list, int index, ReferenceTarget* target) {
    list->InsertSlot(index);
    if (theHold.Holding()) theHold.Put(new SlotRestore<List>(list, index, true));
    list->ReplaceReference(index, target);
}

// Releases the reference in slot index (a target nothing else references is deleted) and
// erases the slot, recorded for undo.
template <class List> void EraseRecorded(List* list, int index) {
    const std::uint64_t serial = list->HostSerial();
    list->ReplaceReference(index, nullptr);
    if (!IsLive(list, serial)) return;
    list->EraseSlot(index);
    if (theHold.Holding()) theHold.Put(new SlotRestore<List>(list, index, false));
}

} // namespace host
