#pragma once
// The record of editing and selection modifiers, whose edits live in their local data in the
// derived object. It marks itself as RefAnimPointObj does, and a Modified record keeps the
// modifier with its whole context in a holder derived object (reference 1) made at every
// collect, whether or not the context has local data; the holder is released by Override, at
// the end of a save (notification 14), at the end of a duplicate (the deferred list) or by the
// destructor. Unlike RefAnimMod it may take the LocDep bit.

#include "types/RefAnimPointObj.h"

struct NotifyInfo;

class RefAnimPointMod : public RefAnimPointObj {
public:
    static constexpr Class_ID kClassID{0x10012, 0};

    RefAnimPointMod() = default;
    ~RefAnimPointMod() override;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 2; }
    // Index 0 the tracked modifier, every other index the holder.
    RefTargetHandle GetReference(int i) override;
    // The modifier when Modified or LocDep, the holder when Modified.
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    void Collect(Animatable* root) override;
    void ResetStoredData() override;
    void Override(Animatable* root) override;
    WStr GetTypeName() override;

    // The callback of notification 14 registered by a save-time capture; param is the record.
    static void PostSaveRelease(void* param, NotifyInfo* info);

    ReferenceTarget* GetHolderObject() { return HolderObject; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

    ReferenceTarget* HolderObject = nullptr;
};

ClassDesc2* GetRefAnimPointModDesc();
