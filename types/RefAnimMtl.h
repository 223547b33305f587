#pragma once
// The record of one referenced material (not a Multi/Sub-Object or XRef material). Parameter
// block records below it keep the material's parameters; this record keeps what no block
// holds: the name, nine settings of the material base (the material-editor sample's fields and
// switches, the id, the viewport display switches) and the map the material shows in the
// viewports (reference 1).
//
// Collect (unload, save) compares the nine settings with the stored values and marks each one
// the user changed (ChangedProps, without undo; Toggled with undo); a marked setting whose value
// is back at the file's (an undone edit) is no longer marked. A local rename and a local change
// of the viewport map are seen from the material's messages while no operation runs and
// nothing is undone or redone. After a reload the changed settings are written into the
// reloaded material and the others are taken from it. A changed viewport map is kept as the
// map slot it sits in: once every record of the load is done (AfterOverride) the reloaded
// material shows its own map of that slot, and keeps it shown while the load goes on. Modified
// or Replaced hand the whole material to the generic override.

#include <span>

#include "refanim/RefAnim.h"

class Mtl;
class Texmap;

class RefAnimMtl : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x3001a, 0};
    static constexpr USHORT kNameChunk = 0x2a;
    static constexpr USHORT kPropsChunk = 0x2b;
    // The map slot of the shown map (32-bit); absent in older scenes.
    static constexpr USHORT kActiveSlotChunk = 0x2c;
    // Slots read from a scene file beyond this many are damage.
    static constexpr int kMaxMapSlots = 1024;

    // Bits of ChangedProps.
    enum : USHORT {
        kSampleType = 0x0001,
        kBacklight = 0x0002,
        kBackground = 0x0004,
        kSampleUVTiling = 0x0008,
        kVideoColorCheck = 0x0010,
        kId = 0x0020,
        kActiveMap = 0x0040,
        kHardwareDisplay = 0x0080,
        kHdEnabled = 0x0100,
        kMtlDisplay = 0x0400,
    };

    // Where a property lives in the material and where the record keeps its value.
    enum class Kind {
        Field,  // a 3-bit field of the flag word at `where` (the shift); stored in a byte
        Flag,   // flag `where` of the flag word; stored as PropValues bit `valueBit`
        Id,     // the G-buffer id; stored as its low byte
        MapRef, // the viewport map; stored as reference 1
    };
    struct Property {
        USHORT bit;
        const wchar_t* label;
        Kind kind;
        ULONG where;
        BYTE valueBit;
    };
    // The properties in the order of Collect's comparisons and Override's writes.
    static std::span<const Property> Properties();

    RefAnimMtl() = default;
    ~RefAnimMtl() override;

    Class_ID ClassID() override { return kClassID; }
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    RefResult SetAnim(Animatable* a) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    void AfterOverride() override;
    BOOL HoldsModifiedAnim() override { return FALSE; }
    WStr GetDataText() override;
    WStr GetTypeName() override;

    USHORT GetChangedProps() const { return ChangedProps; }
    BYTE GetPropValues() const { return PropValues; }
    BYTE GetSampleType() const { return SampleType; }
    BYTE GetSampleUVTiling() const { return SampleUVTiling; }
    BYTE GetEffectsId() const { return EffectsId; }
    const WStr& GetName() const { return Name; }
    Texmap* GetActiveMap() const { return ActiveMap; }
    int GetActiveSlot() const { return ActiveSlot; }
    int GetMapReactivated() const { return MapReactivated; }

    // A property's value: in a material, and as the record stores it (booleans as 0 or 1;
    // not for MapRef).
    static ULONG ReadProperty(Mtl* mtl, const Property& p);
    ULONG StoredProperty(const Property& p) const;

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    static void WriteProperty(Mtl* mtl, const Property& p, ULONG value);
    void StoreProperty(const Property& p, ULONG value);
    // Whether the material's value differs from the stored one (the id: the stored byte
    // against the whole id).
    bool Differs(Mtl* mtl, const Property& p) const;
    // Reference 1 and every stored value from mtl; ChangedProps untouched.
    void Capture(Mtl* mtl);
    // The settings of mtl as the file gives them, before any override.
    void TakeFileValues(Mtl* mtl);
    // Takes the marks away from settings whose value is back at the file's.
    void DropMarksBackAtFile(Mtl* mtl);
    // The map slot of mtl that holds map, or -1.
    static int MapSlot(Mtl* mtl, Texmap* map);
    // Shows the tracked material's own map of ActiveSlot (or ActiveMap, when no slot is known),
    // or takes its current map away when there is none.
    void Reactivate();
    Mtl* TrackedMtl() const;

    int MapReactivated = 0;
    USHORT ChangedProps = 0;
    BYTE PropValues = 0;
    BYTE SampleType = 0;
    BYTE SampleUVTiling = 0;
    BYTE EffectsId = 0;
    WStr Name;
    Texmap* ActiveMap = nullptr;
    // The map slot of ActiveMap in the material; -1 when none (or not known).
    int ActiveSlot = -1;
    // The settings as the file gave them when a load last bound the record (not saved; without
    // a bind in this session nothing is taken).
    struct FileValues {
        bool taken = false;
        ULONG flags = 0;
        ULONG id = 0;
    };
    FileValues File;
};

ClassDesc2* GetRefAnimMtlDesc();
