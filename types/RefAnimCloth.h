#pragma once
// The record of the two cloth simulation modifiers. A simulation rewrites the geometry below
// the modifier, so the record never marks itself Modified; a geometry change of the cloth
// modifier made by the user instead makes the owning node record release its records of the
// node's object-space modifiers. Capture, override and chunks are those of RefAnimMod.

#include "types/RefAnimMod.h"

class RefAnimCloth : public RefAnimMod {
public:
    static constexpr Class_ID kClassID{0x3001e, 0};
    // The garment cloth, whose own update part (0x23FF) also counts as a geometry change.
    static constexpr Class_ID kGarmentClassID{0x0ee23de9, 0xfa432946};

    Class_ID ClassID() override { return kClassID; }
    // A geometry change (part 2, or 0x23FF of the garment class) outside the system's operations
    // releases the owner's object-space modifier records. The record may be deleted by that
    // release: nothing of it is touched afterwards.
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // A record made while the node record rebuilt its stack records releases them at once.
    void OnOwnerRelinked() override;
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimClothDesc();
