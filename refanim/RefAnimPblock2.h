#pragma once
// The record of a second-generation parameter block. Its type code follows how it treats a
// table resize and whether it writes its values back as one undo step.

#include "refanim/RefAnim.h"

class RefAnimPblock2 : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30004, 0};

    // tabResizeOverride 0, 1 or 2; undoAsOneStep 0 or 1. The descriptor builds (0, 0).
    explicit RefAnimPblock2(BYTE tabResizeOverride = 0, int undoAsOneStep = 0);

    Class_ID ClassID() override { return kClassID; }
    // 0x230029 and 0x23002a for the resize modes 1 and 2; for mode 0, 0x30036 when writing
    // back as one undo step, else 0x230004 (also for any other mode).
    int GetTypeCode() override;
    WStr GetTypeName() override;

protected:
    BYTE TabResizeOverride;
    int UndoAsOneStep;
};

ClassDesc2* GetRefAnimPblock2Desc();
