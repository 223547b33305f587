#pragma once
// The record of the transform controller of one CAT bone (a controller under a node that
// answers the CAT control interface). It keeps the setup matrix that the controller publishes
// through the controller transform interface; once a collect finds the matrix changed, the
// record is Modified and writes the matrix back after each reload. The override also runs the
// override of the rig's record, which puts the rig's layers in, and has it move the owner's
// records of the node's rig layers (which stand for a layer by its number) to the layers'
// places now. When the rig's parent node has no record of its own, setting the record's
// controller runs the rig record's override as well.

#include "refanim/RefAnim.h"
#include "sdk/matrix3.h"

class RefAnimCATCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0033, 0};
    static constexpr USHORT kMatrixChunk = 0x2a;
    // The matrix (twelve floats and the flags word) and the overridden switch.
    static constexpr ULONG kMatrixChunkBytes = 56;

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;

    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget*) override { return FALSE; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    BOOL IsBaseKind(DWORD) override { return TRUE; }
    BOOL HoldsModifiedAnim() override { return FALSE; }

    // Runs the override of the rig record that handles this bone's rig when the rig's parent
    // node has no record of its own.
    void ReattachRigRecord();
    // After a reload: runs the override of the rig record first (it puts the rig's layers in
    // once per load), then has it move the owner's records of the node's rig layers to the
    // layers' places now, before any of them is applied.
    void PlaceLayerRecords(INode* node);
    // When the owner's records of the node's rig layers keep the user's animation: marks this
    // record and the rig's Modified (without undo), so that a load keeps both to place them.
    void KeepForLayerRecords();

    const Matrix3& GetCATMatrix() const { return catMatrix; }
    int GetMatrixOverridden() const { return matrixOverridden; }

private:
    void MarkModifiedOnce();

    Matrix3 catMatrix;
    int matrixOverridden = 0;
};

// The matrix a controller publishes through the CAT controller transform interface; the
// identity when it has none.
Matrix3 GetCATControllerMatrix(Animatable* controller);

ClassDesc2* GetRefAnimCATCtrlDesc();
