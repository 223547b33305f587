#pragma once
// Materials and texture maps, and the scene's material library.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sdk/geom.h"
#include "sdk/reference.h"

class Texmap;
class Mtl;

// Flag bits of MtlBase::mtlFlags the host defines (others are free for the classes): the
// material-editor sample's background, backlight and video colour check, and the viewport
// display switches (material display, hardware-display enabled, hardware display).
constexpr ULONG MTL_DISPLAY_MTL = 0x8;
constexpr ULONG MTL_MEDIT_BACKGROUND = 0x100;
constexpr ULONG MTL_MEDIT_BACKLIGHT = 0x200;
constexpr ULONG MTL_MEDIT_VIDCHECK = 0x10000;
constexpr ULONG MTL_HW_MAT_ENABLED = 0x20000;
constexpr ULONG MTL_HW_DISPLAY = 0x40000000;
// 3-bit fields of the flag word: the sample-slot object type and UV tiling.
constexpr int MTL_SAMPLE_TYPE_SHIFT = 10;
constexpr int MTL_SAMPLE_UV_SHIFT = 13;
constexpr ULONG MTL_SAMPLE_FIELD_MASK = 0x7;
// The stand-in keeps material and map ids (effects channels) within one byte.
constexpr ULONG MTL_MAX_GBUF_ID = 255;

// A part of REFMSG_CHANGE: the material's map shown in the viewports changed.
constexpr PartID PART_MTL_ACTIVE_TEXMAP = 64;

// The superclass of materials and maps: a name, a flag word, a G-buffer id and sub-maps.
class MtlBase : public ReferenceTarget {
public:
    // The name; localized is kept for the host's signature (names are not translated).
    virtual WStr GetName(bool localized = true) const { return name_; }
    // Sets the name and sends REFMSG_NODE_NAMECHANGE (247) to the dependents (also for the same
    // name). Undoable while holding.
    virtual void SetName(const WStr& name);

    BOOL TestMtlFlag(ULONG mask) const { return (mtlFlags & mask) ? TRUE : FALSE; }
    void SetMtlFlag(ULONG mask, BOOL on = TRUE) {
        if (on)
            mtlFlags |= mask;
        else
            mtlFlags &= ~mask;
    }
    void ClearMtlFlag(ULONG mask) { mtlFlags &= ~mask; }

    // Texture-map slots (sub-maps), by index.
    virtual int NumSubTexmaps() { return 0; }
    virtual Texmap* GetSubTexmap(int i) { return nullptr; }
    virtual void SetSubTexmap(int i, Texmap* m) {}
    virtual WStr GetSubTexmapSlotName(int i) { return WStr(); }

    // The interval over which the material does not change.
    virtual Interval Validity(TimeValue t) { return FOREVER; }

    ULONG mtlFlags = 0;
    ULONG gbufID = 0;

protected:
    // The name a new material or map starts with (no message, nothing recorded).
    void InitName(const WStr& name) { name_ = name; }
    // Saves and loads the name, flag word and G-buffer id (chunk 0x4000); classes call these
    // from their own Save/Load.
    IOResult SaveMtlBase(ISave* isave);
    // Reads chunk 0x4000 when it is the chunk just opened; answers IO_OK either way.
    IOResult LoadMtlBaseChunk(ILoad* iload);

private:
    // The library compares names where they are kept, without a copy of each.
    friend class MtlBaseLib;
    WStr name_;
};

// Materials (superclass 0xC00).
class Mtl : public MtlBase {
public:
    SClass_ID SuperClassID() override { return SCLASS_MATERIAL; }

    // The map shown in the viewports (not a reference; null once that map is deleted). Setting it
    // sends REFMSG_CHANGE with part PART_MTL_ACTIVE_TEXMAP. A shown map that sits in one of the
    // material's map slots is saved with the material (as its slot) and shown again by the
    // loaded material, and by a copy (its own map of that slot).
    Texmap* GetActiveTexmap();
    void SetActiveTexmap(Texmap* m);
    // The map slot of the shown map among the material's sub-maps, or -1.
    int ActiveTexmapSlot();
    // Shows the map of this slot, without a message, as soon as the slot holds one (a loaded
    // or cloned material gets its maps after its own data); -1 forgets a pending slot.
    void ShowSlotWhenFilled(int slot);

    // Sub-materials.
    virtual int NumSubMtls() { return 0; }
    virtual Mtl* GetSubMtl(int i) { return nullptr; }
    virtual void SetSubMtl(int i, Mtl* m) {}
    virtual WStr GetSubMtlSlotName(int i) { return WStr(); }

    virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) {
        return Color(0.5f, 0.5f, 0.5f);
    }

private:
    Texmap* activeTexmap_ = nullptr;
    std::uint64_t activeSerial_ = 0;
    int pendingSlot_ = -1;
};

// Texture maps (superclass 0xC10).
class Texmap : public MtlBase {
public:
    SClass_ID SuperClassID() override { return SCLASS_TEXMAP; }
};

// The standard material's map slots (sub-maps) follow its maps rollout: ambient 0, diffuse 1,
// specular 2, specular level 3, glossiness 4, self-illumination 5, opacity 6, filter 7, bump 8,
// reflection 9, refraction 10, displacement 11.
constexpr int ID_AM = 0;
constexpr int ID_DI = 1;

// The standard classes' ids.
inline constexpr Class_ID STANDARD_MATERIAL_CLASS_ID{2, 0};
inline constexpr Class_ID BITMAP_TEXMAP_CLASS_ID{0x240, 0};
inline constexpr Class_ID CHECKER_TEXMAP_CLASS_ID{0x200, 0};

// Parameters of the standard material's block 0 ("shaderParameters") and the bitmap map's
// block 0 ("bitmapParameters").
enum : ParamID {
    STDMTL_DIFFUSE = 0,     // colour
    STDMTL_OPACITY = 1,     // percentage 0..100
    STDMTL_DIFFUSE_MAP = 2, // texture map (the material's map slot ID_DI)
    STDMTL_MAPS = 3,        // table of STDMTL_NUM_MAP_CHANNELS texture maps (item ID_DI unused)
    STDMTL_MAP_ENABLES = 4, // table of booleans, one per map channel
    STDMTL_MAP_AMOUNTS = 5, // table of percentages 0..100, animatable, one per map channel
};
constexpr int STDMTL_NUM_MAP_CHANNELS = 12;
enum : ParamID {
    BITMAPTEX_FILENAME = 0, // file name
};

// An ordered list of materials and maps, each held as a reference. Every structural change
// (add, remove, remove all; also while undoing) sends REFMSG_SUBANIM_STRUCTURE_CHANGED (258) to
// the dependents. Edits are undoable while holding.
class MtlBaseLib : public ReferenceTarget {
public:
    MtlBaseLib() = default;
    ~MtlBaseLib() override;

    // The stand-in's own ids (the library is not created by class).
    Class_ID ClassID() override { return Class_ID(0x4D4C4942, 0); }
    SClass_ID SuperClassID() override { return 0xC20; }

    int Count() const { return static_cast<int>(items_.size()); }
    // Range-checked (host::OutOfRangeException).
    MtlBase* operator[](int i) const;
    // Index of m, or -1.
    int FindMtl(MtlBase* m) const;
    // Index of the first item with this name, or -1.
    int FindMtlByName(const WStr& name) const;
    // Appends m unless it is in the list already; answers its index (-1 for null).
    int Add(MtlBase* m);
    // Removes m; answers whether it was there. A removed item nothing else references is
    // deleted.
    bool Remove(MtlBase* m);
    void RemoveAll();

    int NumRefs() override { return Count(); }
    RefTargetHandle GetReference(int i) override;

    // Item-list surgery for undo (a null slot inserted or erased at index i).
    void InsertSlot(int i);
    void EraseSlot(int i);

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    void StructureChanged();
    std::vector<MtlBase*> items_;
    // How often each item is listed (0 or 1 outside an edit): membership without a scan, so
    // that merges adding many materials stay linear.
    std::unordered_map<MtlBase*, int> listed_;
};

namespace host {
// The scene's material library, kept for the whole process.
MtlBaseLib* GetSceneMtls();
} // namespace host
