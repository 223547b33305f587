#pragma once
// The record of an XRef item of the host (XRef object, controller or material). It captures the
// item's XRef settings (source file and item, proxy file and item, the proxy's use in viewport
// and render, use-local) whenever reference 0 is set and Modified is clear; Collect compares
// them with the item's and, at the first difference, hands the whole item to the generic
// override (Modified). The change message of an edit the host holds puts the Modified bit as it
// is on the undo system with the edit, so that the edit undone after a collect leaves no mark.
// After every reload and every SetAnim it lets the host's XRef system bring the item up to date
// when the item says it needs it. Saves only the base chunks.
// Its descriptor shows the same class name as RefAnimTexmap's (string 258); its own type
// name is string 73.

#include "refanim/RefAnim.h"

class RefAnimXRef : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30031, 0};
    static constexpr Interface_ID kItemInterface{0x5fa551f4, 0x442f057c};
    static constexpr Interface_ID kProxyInterface{0x030d59df, 0x2f06322b};
    static constexpr Interface_ID kThirdInterface{0x72c913b1, 0x6c3d2940};
    static constexpr Interface_ID kCoreInterface{0x38575e56, 0x3b852a63};
    static constexpr FunctionID kUseLocalFunction = 256;

    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    void AfterOverride() override { Refresh(); }
    WStr GetDataText() override;
    WStr GetTypeName() override;

    const WStr& GetFileName() const { return FileName; }
    const WStr& GetItemName() const { return ItemName; }
    const WStr& GetProxyFileName() const { return ProxyFileName; }
    const WStr& GetProxyItemName() const { return ProxyItemName; }
    int GetDisplayProxy() const { return DisplayProxy; }
    int GetRenderProxy() const { return RenderProxy; }
    int GetUseLocal() const { return UseLocal; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    void Capture();
    void Refresh();

    WStr FileName;
    WStr ItemName;
    WStr ProxyFileName;
    WStr ProxyItemName;
    int DisplayProxy = 0;
    int RenderProxy = 0;
    int UseLocal = 0;
};

ClassDesc2* GetRefAnimXRefDesc();
