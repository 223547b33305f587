#pragma once
// The empty geometry object a referenced node holds instead of its object while the scene is
// saved or the reference is unloaded: no geometry, draws nothing, never hit.

#include "core/classnames.h"
#include "sdk/object.h"

class EmptyBaseObject : public GeomObject {
public:
    static constexpr Class_ID kClassID{0x8663dfa5, 0x3f273888};

    EmptyBaseObject() = default;

    Class_ID ClassID() override { return kClassID; }
    void GetClassName(WStr& s, bool = true) const override { s = TorvanesClassName(this); }
    // Placeholders take no part in animation copying.
    BOOL CanCopyAnim() override { return FALSE; }
    RefTargetHandle Clone(RemapDir& remap) override;
    BOOL HasUVW() override { return TRUE; }
    int IsRenderable() override { return 0; }
};
