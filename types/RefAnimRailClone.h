#pragma once
// The record of a RailClone object (Class_ID (0x39712def, 0x10a72959)): a RefAnimWithRefs that
// marks itself only while the host's active window is the object's style editor ("Style
// Editor"); edits through the command panel pass. It collects nothing of its own (so it never
// takes the LocDep bit); after a scene save has ended it writes the object's integer parameter 0
// of block 3 back to 1 when it is not 0.

#include "types/RefAnimWithRefs.h"

struct NotifyInfo;

class RefAnimRailClone : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x30038, 0};

    ~RefAnimRailClone() override;

    Class_ID ClassID() override { return kClassID; }
    RefTargetHandle Clone(RemapDir& remap) override;
    // Only during a pre-save: asks for PostSaveReset at the end of the save.
    void Collect(Animatable* root) override;
    void ResetStoredData() override;
    void MarkModified() override;
    WStr GetTypeName() override;

    // Notification 14 for a record (param, a RefAnim): unregisters itself for that record, then
    // the record's ResetStoredData runs, as the system's own change (the scene stays saved).
    static void PostSaveReset(void* param, NotifyInfo* info);
    // Registers PostSaveReset for record, once.
    static void ResetAfterSave(RefAnim* record);
    static void ForgetAfterSave(RefAnim* record);
};

ClassDesc2* GetRefAnimRailCloneDesc();
