#pragma once
// The record of a Biped rig's master controller (the root's transform controller). When the
// rig was edited locally (Modified) it keeps the whole animation and the mixer's data as images
// of the files the rig writes, and has the reloaded rig load them; while the root is not keyed
// on all three of its tracks (Toggled) it keeps the root's pose at time 0. It also keeps
// reference 1 of five parts' controllers, and refuses the figure mode while its reference is
// loaded in the open scene. The images are owned by the record; the temporary files that carry
// them are private and unique, and deleted once read or loaded.
//
// The rig's settings (current layer, twist links, bones, mixer mode) and its mixer's clips are
// the user's own changes, apart from the animation: a setting the user changed, found by its
// difference from the file's rig as last loaded, is put back after every reload, and the
// mixer's clips once the mixer was edited; a setting the user left alone follows the file.
// Such a record holds Toggled, so that a load keeps it; a Toggled that only the settings set
// keeps no root pose.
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
    // The settings the user changed and the file's settings (read only when present: a record
    // from a scene without it that was Modified counts every setting as changed).
    static constexpr USHORT kLocalSettingsChunk = 0x31;

    // Bits of the settings the user changed.
    static constexpr int kLocalLayer = 1;
    static constexpr int kLocalTwistLinks = 2;
    static constexpr int kLocalShowBones = 4;
    static constexpr int kLocalMixerMode = 8;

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
    int GetLocalSettings() const { return LocalSettings; }
    ReferenceTarget* GetMasterRef() const { return MasterRef; }
    ReferenceTarget* GetPartRef(int i) const { return i >= 0 && i < 5 ? PartRefs[i] : nullptr; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    friend class BipMarksRestore;
    // What a change of the rig marks in the record beside its flags: the mixer's state and what
    // set Toggled. The marks of an edit go on the undo system with it.
    struct Marks {
        int mixerEdited = 0;
        int mixerMode = 0;
        bool toggledBySettings = false;
    };
    Marks GetMarks() const { return {MixerEdited, MixerMode, ToggledBySettings}; }
    void SetMarks(const Marks& m) {
        MixerEdited = m.mixerEdited;
        MixerMode = m.mixerMode;
        ToggledBySettings = m.toggledBySettings;
    }
    // While holding, records the marks before a change for undo (nothing when they did not
    // change).
    void HoldMarks(const Marks& before);

    // The capture of the parts and the animation (Modified), then of the mixer's clips
    // (Modified or the mixer edited); false when it ended with an error (written to the
    // listener).
    bool CaptureImagesOf(IBipMaster* master);
    bool CaptureAnimationOf(IBipMaster* master);
    // The animation's restore into the reloaded rig (Modified).
    void RestoreAnimationTo(IBipMaster* master);
    // The settings of the rig as the file has them, before anything is put back.
    void TakeFileSettings(IBipMaster* master);
    // Compares the live settings with the file's and keeps them; a changed one becomes the
    // user's.
    void CaptureSettings(IBipMaster* master);
    // Puts back the settings the user changed, and the mixer's clips once edited.
    void RestoreSettingsTo(IBipMaster* master, Animatable* controller);
    // A setting or the mixer the record puts back.
    bool HoldsSettings() const { return LocalSettings != 0 || MixerEdited != 0; }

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
    int LocalSettings = 0;
    // The file's rig as last loaded; unknown for a record read from a scene without them,
    // until its next reload.
    bool FileSettingsKnown = false;
    int FileLayer = 0;
    int FileSwitch1 = 0;
    int FileSwitch2 = 0;
    int FileMixerMode = 0;
    // Toggled was set for the settings alone, not for the root's pose.
    bool ToggledBySettings = false;
};

ClassDesc2* GetRefAnimBipDesc();
