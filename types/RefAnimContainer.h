#pragma once
// The record of a container helper object. Around an unload and a reload it drives the
// container's own interface: the first operation on the tracked container when the reference
// unloads and on the reloaded one before the override, the second one after the override when
// the container's query agrees. A change of the container outside the system's operations marks
// it Modified.

#include "refanim/RefAnim.h"

class RefAnimContainer : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x90032, 0};

    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimContainerDesc();
