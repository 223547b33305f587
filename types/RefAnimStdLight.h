#pragma once
// The record of lights. For a standard light it keeps sixteen settings and the projector map
// (through GenLight; a changed bit and a stored value each); for every light, its exclusion
// list, which viewports looked through it at the last collect, and the name of its target node
// (the look-at controller's target). A local change of any of them marks it Modified; after a
// reload the record writes the stored values into the reloaded light (settings only where they
// differ), copies its old exclusion list over the reloaded one, and lets the viewports look
// through the reloaded light again.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "refanim/RefAnim.h"

class RefAnimStdLight : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0011, 0};
    static constexpr USHORT kChangedChunk = 0x2a;
    static constexpr USHORT kValuesChunk = 0x2b;
    static constexpr USHORT kIntsChunk = 0x2c;
    static constexpr USHORT kIsStdChunk = 0x2e;
    static constexpr USHORT kTargetChunk = 0x2f;
    static constexpr USHORT kViewsChunk = 0x30;
    // ChangedSettings bits beyond the settings' own.
    static constexpr DWORD kInt1Bit = 0x4000;
    static constexpr DWORD kInt2Bit = 0x8000;
    static constexpr DWORD kMapBit = 0x10000;
    static constexpr DWORD kExclBit = 0x20000;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A new record with the changed bits, the stored settings and the same map; the rest is
    // taken again when the copy's light is set.
    RefTargetHandle Clone(RemapDir& remap) override;
    // The base's, then the stored values from the light.
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    // Modified means changed settings, never a kept light.
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetTypeName() override;

    DWORD GetChangedSettings() const { return ChangedSettings; }
    DWORD GetSettingValues() const { return SettingValues; }
    int GetIntSetting1() const { return IntSetting1; }
    int GetIntSetting2() const { return IntSetting2; }
    ReferenceTarget* GetStoredMap() { return StoredMap; }
    BYTE GetExclFlags() const { return ExclFlags; }
    int GetExclCount() const { return static_cast<int>(ExclNodes.size()); }
    bool IsExclCaptured() const { return ExclCaptured; }
    int GetIsStdLight() const { return IsStdLight; }
    BYTE GetLightViews() const { return LightViews; }
    const std::optional<WStr>& GetTargetName() const { return TargetName; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    void Capture();
    void CaptureExcl(Animatable* light);
    void CaptureTargetName(Animatable* light);
    void CheckSettings(bool full);
    void CheckMap();
    void CheckExcl();
    void CheckLightViews();
    void MarkModifiedOnce();
    void MarkChanged(DWORD bit);

    DWORD ChangedSettings = 0;
    DWORD SettingValues = 0;
    int IntSetting1 = 0;
    int IntSetting2 = 0;
    ReferenceTarget* StoredMap = nullptr;
    BYTE ExclFlags = 0;
    // The listed nodes with their host serials (a node freed meanwhile never compares equal).
    std::vector<std::pair<INode*, std::uint64_t>> ExclNodes;
    // Not saved: set by every capture of the exclusion list, clear after construction and Load.
    bool ExclCaptured = false;
    std::optional<WStr> TargetName;
    int IsStdLight = 0;
    BYTE LightViews = 0;
};

ClassDesc2* GetRefAnimStdLightDesc();
