#pragma once
// The record of link-transform controllers that are a node's transform controller. It keeps
// nothing and ignores change messages; at an unload it puts an identity EmptyController in the
// node's transform-controller place, so the node does not keep the link's transform while its
// reference is away.

#include "refanim/RefAnim.h"

class RefAnimLinkTM : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3003b, 0};

    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }
    RefTargetHandle Clone(RemapDir& remap) override;
    void Collect(Animatable* root) override;
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimLinkTMDesc();
