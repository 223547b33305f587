#pragma once
// The record of cameras. For a standard camera it keeps six on/off settings (through GenCamera,
// a changed bit and a stored value each); for every camera, which viewports looked through it
// at the last collect and the name of its target node (the look-at controller's target).
// A local setting change, or a viewport that looks through the camera at an unload or save,
// marks it Modified; after a reload the record writes the changed settings into the reloaded
// camera and lets those viewports look through it again. Every mark goes on the undo system.

#include <optional>

#include "refanim/RefAnim.h"

class RefAnimCam : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb002c, 0};
    static constexpr USHORT kSettingsChunk = 0x2a; // CamChanged, CamValues
    static constexpr USHORT kViewsChunk = 0x2b;    // CameraViews

    Class_ID ClassID() override { return kClassID; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A new record with the changed bits and stored values; the rest is taken again when the
    // copy's camera is set.
    RefTargetHandle Clone(RemapDir& remap) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    // Modified means changed settings, never a kept camera.
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetTypeName() override;

    BYTE GetCamChanged() const { return CamChanged; }
    BYTE GetCamValues() const { return CamValues; }
    BYTE GetCameraViews() const { return CameraViews; }
    int GetIsStdCamera() const { return IsStdCamera; }
    // The target's name, or nothing.
    const std::optional<WStr>& GetTargetName() const { return TargetName; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    void CaptureTargetName();
    void MarkModifiedOnce();

    BYTE CamChanged = 0;
    BYTE CamValues = 0;
    std::optional<WStr> TargetName;
    int IsStdCamera = 0;
    BYTE CameraViews = 0;
};

ClassDesc2* GetRefAnimCamDesc();
