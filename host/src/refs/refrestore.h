#pragma once
// Restore objects of the reference graph: a changed reference, and a target parked by a
// deletion while holding.

#include <cstdint>

#include "sdk/hold.h"
#include "sdk/reference.h"

namespace host {

class RefRestore : public RestoreObj {
public:
    RefRestore(ReferenceMaker* maker, int index, ReferenceTarget* before, ReferenceTarget* after);
    // When the change is undone and dropped for good, the target it set loses this reference
    // for good too: it is auto-deleted when nothing else references it.
    ~RefRestore() override;
    void Restore(int isUndo) override;
    void Redo() override;
    WStr Description() override { return WStr(L"Reference change"); }

private:
    void Set(ReferenceTarget* target, std::uint64_t serial);

    ReferenceMaker* maker_;
    std::uint64_t makerSerial_;
    int index_;
    ReferenceTarget* before_;
    std::uint64_t beforeSerial_;
    ReferenceTarget* after_;
    std::uint64_t afterSerial_;
    bool undone_ = false;
};

class ParkRestore : public RestoreObj {
public:
    explicit ParkRestore(ReferenceTarget* target);
    // Frees the target when this deletion still stands (not undone) and the target is still
    // parked. An undone deletion leaves the target alone: it is back in use, and a later step
    // that parks it again owns it through a restore object of its own.
    ~ParkRestore() override;
    void Restore(int isUndo) override;
    void Redo() override;
    WStr Description() override { return WStr(L"Delete"); }

private:
    ReferenceTarget* target_;
    std::uint64_t serial_;
    bool undone_ = false;
};

} // namespace host
