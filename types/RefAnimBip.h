#pragma once
// The record of a Biped rig's master controller (the root's transform controller). When the
// rig was edited locally (Modified) it keeps the whole animation and the mixer's data as images
// of the files the rig writes, and has the reloaded rig load them; while the root is not keyed
// on all three of its tracks (Toggled) it keeps the root's pose at time 0. It also keeps the
// current layer, two settings of the rig, reference 1 of five parts' controllers and the mixer
// mode, and refuses the figure mode while its reference is loaded in the open scene. The images
// are owned by the record; the temporary files that carry them are private and unique, and
// deleted once read or loaded.
//
// References: 0 the controller, 1 the controller's own reference 0 (the rig's animation), 2 to
// 6 reference 1 of the controllers of the parts kPartIds.

#include <cstdint>
#include <vector>

#include "refanim/RefAnim.h"
#include "sdk/point.h"
#include "sdk/quat.h"

class IBipMaster;

class RefAnimBip : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x1000e, 0};
    static constexpr int kPartIds[5] = {0, 1, 4, 5, 10};
    static constexpr int kNumRefs = 7;

    // Scene-file chunks after the base chunks (REFANIM_BASE_CHUNK).
    static constexpr USHORT kBipImageSizeChunk = 0x2a;
    static constexpr USHORT kBipImageChunk = 0x2b;
    static constexpr USHORT kLayerChunk = 0x2c;
    static constexpr USHORT kSwitchesChunk = 0x2d;
    static constexpr USHORT kRootPoseChunk = 0x2e;
    static constexpr USHORT kMixerStateChunk = 0x2f;
    static constexpr USHORT kMixerImageChunk = 0x30;

    RefAnimBip();
    ~RefAnimBip() override;

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;

    BOOL MayTransferReference(int i) override;
    int NumRefs() override { return kNumRefs; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void SetOverriddenFlag(BYTE mask, BOOL on, BOOL undoable) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    void AfterOverride() override;
    BOOL HoldsModifiedAnim() override { return FALSE; }

    // Modified with undo, when it is clear.
    void SetModified();

    // ---- Stored values (read by tests and debug output) -------------------------------------
    const std::vector<std::uint8_t>* GetBipImage() const {
        return HasBipImage ? &BipImage : nullptr;
    }
    const std::vector<std::uint8_t>* GetMixerImage() const {
        return HasMixerImage ? &MixerImage : nullptr;
    }
    int GetLayerValue() const { return LayerValue; }
    int GetBipSwitch1() const { return BipSwitch1; }
    int GetBipSwitch2() const { return BipSwitch2; }
    const Point3& GetRootPos() const { return RootPos; }
    const Quat& GetRootRot() const { return RootRot; }
    int GetMixerEdited() const { return MixerEdited; }
    int GetMixerMode() const { return MixerMode; }
    ReferenceTarget* GetMasterRef() const { return MasterRef; }
    ReferenceTarget* GetPartRef(int i) const { return i >= 0 && i < 5 ? PartRefs[i] : nullptr; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // The capture of the parts, layer, settings, animation and mixer (Modified); false when
    // it ended with an error (written to the listener).
    bool CaptureImagesOf(IBipMaster* master);
    // Their restore into the reloaded rig of controller.
    void RestoreImagesTo(IBipMaster* master, Animatable* controller);

    ReferenceTarget* MasterRef = nullptr;
    // An image is a whole file's bytes; "none" (null) differs from an empty image.
    std::vector<std::uint8_t> BipImage;
    bool HasBipImage = false;
    ReferenceTarget* PartRefs[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    int LayerValue = 0;
    int BipSwitch1 = 0;
    int BipSwitch2 = 0;
    Point3 RootPos{0.0f, 0.0f, 0.0f};
    Quat RootRot;
    int MixerEdited = 0;
    int MixerMode = 0;
    std::vector<std::uint8_t> MixerImage;
    bool HasMixerImage = false;
};

ClassDesc2* GetRefAnimBipDesc();
