#pragma once
// The record of a modifier with references of its own (sub-animatables, parameter blocks or a
// reference): the held items and change marking of RefAnimWithRefs, and the modifier-context
// capture of the modifier records. When the record is Modified, Collect keeps the modifier's
// context across the reload: a holder derived object over an empty base object that keeps the
// modifier with its complete context (local data included) when the context has local data,
// else a copy of the context's transform and box (StoredModContext). Override puts the local
// modifier back at the reloaded one's place with that context.
//
// The holder is the last reference, n + 1 (n held items), so its index moves with the held
// count. It is saved with the scene (released when notification 14 ends the save), handed back
// at the end of a duplicate (the deferred list), or used and released by Override. The record
// never takes the LocDep bit.
//
// Saved: chunks 0x29 and 0x2a as RefAnimWithRefs, then chunk 0xd1b (transform as a 52-byte
// Matrix3 image, the identity when missing; box as a 24-byte Box3 image, empty when missing)
// when a context is stored.

#include "types/RefAnimWithRefs.h"
#include "types/keptmodcontext.h"

class IDerivedObject;
class ModContext;
struct NotifyInfo;

class RefAnimWithRefsMod : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x30015, 0};
    static constexpr USHORT kModContextChunk = 0xd1b;

    ~RefAnimWithRefsMod() override;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return Held.Count() + 2; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    // The holder only when Modified; otherwise as RefAnimWithRefs.
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // A mask of exactly LocDep does nothing.
    void SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) override;
    void Collect(Animatable* root) override;
    // Releases the holder; the stored context stays.
    void ResetStoredData() override;
    void Override(Animatable* root) override;
    BOOL IsBaseKind(DWORD mask) override {
        return GetTypeCode() == static_cast<int>(kClassID.PartA());
    }
    IOResult LoadExtraChunk(ILoad* iload) override;
    WStr GetTypeName() override;

    int HolderIndex() const { return Held.Count() + 1; }
    IDerivedObject* GetHolder() const { return Kept.HolderDerivedObject(); }
    ModContext* GetStoredModContext() const { return Kept.Stored(); }

    // Notification 14: the save has ended; unregisters itself and releases the holder.
    static void PostSaveRelease(void* param, NotifyInfo* info);

protected:
    void SetReference(int i, RefTargetHandle target) override;
    // The holder moves to the new last index.
    void ResizeHeld(int count) override;

private:
    // The holder (reference HolderIndex()) and the stored context.
    KeptModContext Kept;
};

ClassDesc2* GetRefAnimWithRefsModDesc();
