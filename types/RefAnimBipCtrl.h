#pragma once
// The record of the transform controller of one Biped body part. While the part carries no
// keys it keeps the part's pose at time 0 (rotation; position only for parts with id 19 or
// more, link 0), so that a locally posed but unanimated part keeps its pose across a reload
// (Modified). Keyed animation travels with the rig's master record, which it finds after each
// load (reference 1) and marks edited when the part's animation changes.

#include "refanim/RefAnim.h"
#include "sdk/point.h"
#include "sdk/quat.h"

class RefAnimBip;

class RefAnimBipCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30039, 0};
    static constexpr USHORT kLimbRotChunk = 0x2a;
    static constexpr USHORT kLimbPosChunk = 0x2b;

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;

    BOOL MayTransferReference(int) override { return FALSE; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget*) override { return FALSE; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    void AfterOverride() override;

    RefAnimBip* GetMasterRecord() const;
    const Quat& GetLimbRot() const { return LimbRot; }
    const Point3& GetLimbPos() const { return LimbPos; }
    int GetLimbPosValid() const { return LimbPosValid; }
    int GetRestoresPos() const { return RestoresPos; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    ReferenceTarget* MasterRecord = nullptr;
    Quat LimbRot;
    Point3 LimbPos{0.0f, 0.0f, 0.0f};
    int LimbPosValid = 1;
    int RestoresPos = 0;
    // The part's pose as the file's rig had it when last loaded (not saved: every load takes it
    // anew); a collect of an unchanged part compares with it, so that an undone pose edit made
    // after a save is no change of the user's.
    bool FilePoseKnown = false;
    Quat FileRot;
    Point3 FilePos{0.0f, 0.0f, 0.0f};
};

ClassDesc2* GetRefAnimBipCtrlDesc();
