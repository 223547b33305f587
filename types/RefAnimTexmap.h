#pragma once
// The record of one referenced texture map with at least two path sub-animatables. It keeps a
// local rename of the map (Renamed, seen from the map's name messages while no operation runs)
// and a local change of the map's id (Toggled, found by Collect; only the low byte counts; an
// id back at the file's is none), and writes both into the reloaded map. Two map classes'
// private edits (the private change message of one, parameter 2 of the other's block) make the
// whole map an override (Modified), unless they come from undo or redo; Modified or Replaced
// hand the map to the generic override.

#include "refanim/RefAnim.h"

class RefAnimTexmap : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3001b, 0};
    static constexpr USHORT kNameChunk = 0x2a;
    static constexpr USHORT kIdChunk = 0x2b;
    // The map classes whose private edits replace the whole map, and what tells of them.
    static constexpr Class_ID kPrivateMessageMap{0x7f9a7b9d, 0x6fcdf00d};
    static constexpr RefMessage kPrivateChangeMessage = 0x13664851;
    static constexpr Class_ID kBlockParamMap{0x8884ff06, 0x9ff5b675};
    static constexpr ParamID kWatchedParam = 2;

    Class_ID ClassID() override { return kClassID; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetTypeName() override;

    const WStr& GetName() const { return Name; }
    BYTE GetEffectsId() const { return EffectsId; }

private:
    WStr Name;
    BYTE EffectsId = 0;
    // The id as the file gave it when a load last bound the record (not saved).
    BYTE FileId = 0;
    bool FileIdTaken = false;
};

ClassDesc2* GetRefAnimTexmapDesc();
