#pragma once
// The record of animation-layer controllers (controllers that answer ILayerControl). It keeps a
// snapshot of the layers (count, names, mute and locked switches), taken whenever the controller
// is set, and marks the controller Modified at the first local difference: a count or mute
// difference on a change message (80), a count, name or lock difference on a structure message
// (258). At override time it detaches the local controller from the scene, putting a copy in
// its place in every dependent, before the generic override (which it always forces).

#include <vector>

#include "refanim/RefAnim.h"

class RefAnimLayerCtrl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0xb0030, 0};

    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    // A new record with an empty snapshot; the copy takes its own when its controller is set.
    RefTargetHandle Clone(RemapDir& remap) override;
    void Override(Animatable* root) override;
    int GetForceOverride() override { return 1; }
    // The base dump, then "\n".
    void PrintData() override;
    WStr GetTypeName() override;

    // The snapshot from the controller, when it answers ILayerControl.
    void TakeLayerSnapshot();
    // Whether the live layer count differs from the snapshot's (Modified then set with undo).
    bool CheckLayerCount();

    int GetLayerCount() const { return LayerCount; }
    const std::vector<WStr>& GetLayerNames() const { return LayerNames; }
    const std::vector<int>& GetLayerStatesA() const { return LayerStatesA; }
    const std::vector<int>& GetLayerStatesB() const { return LayerStatesB; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    void MarkModifiedOnce();

    int LayerCount = 0;
    std::vector<WStr> LayerNames;
    // Per layer: state A is the mute switch, state B the locked switch (1 on, 0 off).
    std::vector<int> LayerStatesA;
    std::vector<int> LayerStatesB;
};

ClassDesc2* GetRefAnimLayerCtrlDesc();
