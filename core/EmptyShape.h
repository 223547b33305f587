#pragma once
// The empty shape a referenced shape node holds instead of its shape while the scene is saved
// or the reference is unloaded: a shape with no curves.

#include "core/classnames.h"
#include "sdk/object.h"

class EmptyShape : public ShapeObject {
public:
    static constexpr Class_ID kClassID{0x8663dfa5, 0x3f273891};

    EmptyShape() = default;

    Class_ID ClassID() override { return kClassID; }
    void GetClassName(WStr& s, bool = true) const override { s = TorvanesClassName(this); }
    // Placeholders take no part in animation copying.
    BOOL CanCopyAnim() override { return FALSE; }
    RefTargetHandle Clone(RemapDir& remap) override;
    int IsRenderable() override { return 0; }
};
