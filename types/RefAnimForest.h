#pragma once
// The record of a Forest object (Class_ID (0x79fe41c2, 0x1d7b4fb1)): a RefAnimWithRefs whose
// object rebuilds itself often from many source nodes. Of the object's change messages only
// those of part mask exactly 2 (geometry) can mark the record.

#include "types/RefAnimWithRefs.h"

class RefAnimForest : public RefAnimWithRefs {
public:
    static constexpr Class_ID kClassID{0x3003a, 0};

    Class_ID ClassID() override { return kClassID; }
    RefTargetHandle Clone(RemapDir& remap) override;
    // The base's answer for the mask 2; every other mask is ignored.
    BOOL IgnoresChangeParts(PartID partMask) override;
    WStr GetTypeName() override;
};

ClassDesc2* GetRefAnimForestDesc();
