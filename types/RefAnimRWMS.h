#pragma once
// The record of an object or modifier whose one tracked setting is the real-world map size
// switch: a shape's own switch, or the real-world map size interface's (function 1 reads it,
// function 2 sets it). A change of the switch (the change message with part 2, while no
// operation runs and the host neither undoes nor redoes) sets Modified with undo; after a
// reload a Modified record sets its stored switch on the reloaded item, which it then follows.

#include "refanim/RefAnim.h"

class RefAnimRWMS : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30028, 0};
    static constexpr int kTypeCode = 0x30028;
    static constexpr USHORT kSwitchChunk = 0x2a;
    static constexpr USHORT kShapeChunk = 0x2b;

    Class_ID ClassID() override { return kClassID; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Override(Animatable* root) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetTypeName() override;

    int GetUseRWMS() const { return UseRWMS; }
    int GetIsShape() const { return IsShape; }

    // The switch of a shape, or through the interface; false when a has neither (value kept).
    static bool ReadSwitch(Animatable* a, int& value);
    static void WriteSwitch(Animatable* a, int value);

private:
    void Capture();

    int UseRWMS = 0;
    int IsShape = 0;
};

ClassDesc2* GetRefAnimRWMSDesc();
