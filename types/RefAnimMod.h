#pragma once
// The record of a modifier in a referenced object's stack. What a modifier does to one object
// also depends on its modifier context (transform, box and local data), which belongs to the
// derived object and is lost when a reload throws the merged derived object away. A Modified
// record keeps it across the reload: at Collect it makes a holder (a derived object on an
// empty base object holding the local modifier with a copy of its whole context, reference 1)
// when the context has local data, else it stores a copy of the context's transform and box;
// Override puts the local modifier back at the reloaded one's place with that context.
//
// A holder made during a save lives until the save has ended (notification 14), one made
// during a duplicate until the duplicate ends (the deferred list), one made at unload until
// Override uses it. Records of this family never carry the LocDep bit: SetOverriddenFlag
// ignores a mask of exactly LocDep.

#include "refanim/RefAnim.h"
#include "types/keptmodcontext.h"

class ModContext;
struct NotifyInfo;

// The stored modifier context in the record's data: the transform's 52-byte image, then the
// box's 24-byte image.
constexpr USHORT REFANIMMOD_CONTEXT_CHUNK = 0x933;

class RefAnimMod : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30014, 0};

    RefAnimMod() = default;
    // Unregisters the post-save release and frees the stored context.
    ~RefAnimMod() override;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 2; }
    // Index 0 the tracked modifier, every other index the holder.
    RefTargetHandle GetReference(int i) override;
    // The base chunks unwrapped, then the stored context when there is one.
    IOResult Save(ISave* isave) override;
    // The modifier when Modified or LocDep, the holder when Modified.
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // The base copy, the holder's clone and a copy of the stored context.
    void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;
    void SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) override;
    // The base collect, then the context capture of a Modified record.
    void Collect(Animatable* root) override;
    // Releases the holder; the stored context stays.
    void ResetStoredData() override;
    // The local modifier back at the reloaded one's place; the holder is released.
    void Override(Animatable* root) override;
    // Only a plain modifier record (type code 0x30014).
    BOOL IsBaseKind(DWORD mask) override;
    IOResult LoadExtraChunk(ILoad* iload) override;
    WStr GetTypeName() override;

    // The callback of notification 14 registered by a save-time capture; param is the record.
    static void PostSaveRelease(void* param, NotifyInfo* info);

    ReferenceTarget* GetHolderObject() { return Kept.Holder(); }
    ModContext* GetStoredModContext() { return Kept.Stored(); }
    // Takes mc (or null) as the stored context; the old one is freed.
    void SetStoredModContext(ModContext* mc) { Kept.SetStored(mc); }

protected:
    void SetReference(int i, RefTargetHandle target) override;

    // The holder (reference 1) and the stored context.
    KeptModContext Kept;
};

// The body of SetOverriddenFlag for records that never carry LocDep: a mask of exactly LocDep
// does nothing, any other mask goes unchanged to RefAnim's own operation.
void SetOverriddenFlagWithoutLocDep(RefAnim& record, BYTE mask, BOOL on, BOOL undoable);

ClassDesc2* GetRefAnimModDesc();
