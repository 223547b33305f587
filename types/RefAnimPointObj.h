#pragma once
// The record of editable geometry, shape and space-warp objects, whose user edits (vertices,
// patches, splines) live in the object itself: any reported change of the object outside the
// system's operations is a local change, and the generic override then keeps the whole local
// object. Selection and display parts never count; a NURBS object's own part-1 updates do not
// either.

#include "refanim/RefAnim.h"

class RefAnimPointObj : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x90010, 0};
    // The first part of the NURBS objects' Class_IDs.
    static constexpr ULONG kNurbsClassPartA = 0x76a11646;

    Class_ID ClassID() override { return kClassID; }
    // Message 80 on the tracked item of an unmodified record, outside the system's operations
    // and undo, sets Modified with undo unless its part is ignored (or is exactly 1 from a
    // NURBS object).
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    BOOL IsBaseKind(DWORD) override { return TRUE; }
    WStr GetTypeName() override;

    int GetIsNurbs() const { return IsNurbs; }

protected:
    // Reference 0 to an object sets IsNurbs from its Class_ID.
    void SetReference(int i, RefTargetHandle target) override;

    int IsNurbs = 0;
};

ClassDesc2* GetRefAnimPointObjDesc();
