// The stand-in's standard helper and lights: the dummy, the omni light and the other standard
// light classes (the cameras are in standard_cameras.cpp).

#include <array>

#include "sdk/genlight.h"
#include "sdk/inode.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/trackedclasses.h"
#include "src/scene/chunks.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

class DummyObject final : public HelperObject {
public:
    Class_ID ClassID() override { return DUMMY_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = WStr(L"Dummy"); }
    void InitNodeName(WStr& name) override { name = WStr(L"Dummy"); }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new DummyObject();
        BaseClone(this, copy, remap);
        return copy;
    }
};

// A standard light: GenLight's slots (sdk/genlight.h), the projector map as reference 0 and the
// nodes of its exclusion list as references 1.. (scenes saved before the map was kept hold only
// the list, from reference 0 on).
class StandardLight final : public GenLight {
public:
    StandardLight(const Class_ID& id, const wchar_t* className, const wchar_t* nodeName)
        : id_(id), className_(className), nodeName_(nodeName) {
        excl_.Bind(this, 1);
    }

    Class_ID ClassID() override { return id_; }
    void GetClassName(WStr& s, bool) const override { s = WStr(className_); }
    void InitNodeName(WStr& name) override { name = WStr(nodeName_); }
    int IsRenderable() override { return 0; }

    int NumRefs() override { return FirstExclRef() + excl_.Count(); }
    RefTargetHandle GetReference(int i) override {
        if (mapFirst_ && i == 0) return map_;
        return excl_.GetRef(i);
    }
    // The light only follows its listed nodes and its map; their changes are not its own.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }

    ExclList* GetExclList() override { return &excl_; }
    BOOL GetUseLight() override { return useLight_; }
    void SetUseLight(int onOff) override { SetLightSetting(0x0001, onOff != 0 ? 1 : 0, 0); }

    void SetIntensity(TimeValue, float f) override {
        settings_.multiplier = f;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    float GetIntensity(TimeValue) override { return settings_.multiplier; }
    void SetRGBColor(TimeValue, const Point3& rgb) override {
        settings_.r = rgb.x;
        settings_.g = rgb.y;
        settings_.b = rgb.z;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    Point3 GetRGBColor(TimeValue) override { return Point3(settings_.r, settings_.g, settings_.b); }
    void SetShadow(int onOff) override { SetLightSetting(0x0004, onOff != 0 ? 1 : 0, 0); }
    int GetShadow() override { return static_cast<int>(settings_.shadow); }

    // ---- GenLight
    int GetLightSetting(int slot) override {
        if (slot == 0x0001) return useLight_ ? 1 : 0;
        if (slot == 0x0004) return static_cast<int>(settings_.shadow);
        const int i = SlotIndex(slot);
        return i < 0 ? 0 : slots_[static_cast<std::size_t>(i)];
    }
    void SetLightSetting(int slot, int value, int) override {
        if (SlotIndex(slot) < 0) return;
        if (Kind(slot) != GenLightSlotKind::Int) value = value != 0 ? 1 : 0;
        const int before = GetLightSetting(slot);
        if (before == value) return;
        PutRestore(
            this, [this, slot, before] { ApplySetting(slot, before); },
            [this, slot, value] { ApplySetting(slot, value); }, L"Light Setting");
        ApplySetting(slot, value);
    }
    void ApplySetting(int slot, int value) {
        if (slot == 0x0001)
            useLight_ = value != 0;
        else if (slot == 0x0004)
            settings_.shadow = value != 0 ? 1 : 0;
        else
            slots_[static_cast<std::size_t>(SlotIndex(slot))] = value;
        NotifyDependents(FOREVER, slot == 0x0004 ? PART_ALL : PART_LIGHT_SETTINGS, REFMSG_CHANGE);
    }
    Texmap* GetProjMap() override { return map_; }
    void SetProjMap(Texmap* map) override {
        if (!mapFirst_ || map == map_) return;
        ReplaceReference(0, map);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new StandardLight(id_, className_, nodeName_);
        *copy->GetExclList() = excl_;
        copy->useLight_ = useLight_;
        copy->settings_ = settings_;
        copy->slots_ = slots_;
        if (map_) copy->ReplaceReference(0, remap.CloneRef(map_));
        BaseClone(this, copy, remap);
        return copy;
    }

    // The list's size and flags, the light switch, the settings and the layout of the
    // references; the listed nodes and the map are the references.
    IOResult Save(ISave* isave) override {
        using namespace chunks;
        WriteValue(isave, kExclChunk, ExclHeader{excl_.Count(), excl_.Flags()});
        WriteValue(isave, kUseLightChunk, DWORD(useLight_));
        WriteValue(isave, kSettingsChunk, settings_);
        WriteValue(isave, kSlotsChunk, slots_);
        WriteValue(isave, kMapFirstChunk, DWORD(1));
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        using namespace chunks;
        bool mapFirst = false;
        const IOResult res = ForEachChunk(iload, [this, iload, &mapFirst](USHORT id) -> IOResult {
            if (id == kExclChunk) {
                ExclHeader h{};
                if (ReadValue(iload, h) != IO_OK || h.count < 0 || h.count > kMaxLoadedEntries)
                    return IO_ERROR;
                excl_.SetCountForLoad(h.count);
                excl_.SetFlag(~0u, FALSE);
                excl_.SetFlag(h.flags, TRUE);
            } else if (id == kUseLightChunk) {
                DWORD on = 1;
                if (ReadValue(iload, on) != IO_OK) return IO_ERROR;
                useLight_ = on != 0;
            } else if (id == kSettingsChunk) {
                if (ReadValue(iload, settings_) != IO_OK) return IO_ERROR;
            } else if (id == kSlotsChunk) {
                if (ReadValue(iload, slots_) != IO_OK) return IO_ERROR;
            } else if (id == kMapFirstChunk) {
                mapFirst = true;
            }
            return IO_OK;
        });
        mapFirst_ = mapFirst;
        excl_.Bind(this, FirstExclRef());
        return res;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (mapFirst_ && i == 0) {
            map_ = target && target->SuperClassID() == SCLASS_TEXMAP ? static_cast<Texmap*>(target)
                                                                     : nullptr;
            return;
        }
        excl_.SetRef(i, target);
    }

private:
    enum : USHORT {
        kExclChunk = 0x0100,
        kUseLightChunk = 0x0110,
        kSettingsChunk = 0x0120,
        kSlotsChunk = 0x0130,
        kMapFirstChunk = 0x0140,
    };
    struct Settings {
        float multiplier = 1.0f;
        float r = 1.0f, g = 1.0f, b = 1.0f;
        DWORD shadow = 0;
    };
    struct ExclHeader {
        int count;
        ULONG flags;
    };
    // A longer list in a file is corrupt data.
    static constexpr int kMaxLoadedEntries = 1 << 20;
    static constexpr std::size_t kSlotCount = std::size(kGenLightSlots);

    static int SlotIndex(int slot) {
        for (std::size_t i = 0; i < kSlotCount; ++i)
            if (kGenLightSlots[i].bit == slot) return static_cast<int>(i);
        return -1;
    }
    static GenLightSlotKind Kind(int slot) {
        return kGenLightSlots[static_cast<std::size_t>(SlotIndex(slot))].kind;
    }
    int FirstExclRef() const { return mapFirst_ ? 1 : 0; }

    Class_ID id_;
    const wchar_t* className_;
    const wchar_t* nodeName_;
    ExclList excl_;
    bool useLight_ = true;
    Settings settings_;
    std::array<int, kSlotCount> slots_{};
    bool mapFirst_ = true;
    Texmap* map_ = nullptr;
};

struct StandardLightClass {
    Class_ID id;
    const wchar_t* className;
    const wchar_t* nodeName;
};

constexpr StandardLightClass kStandardLights[] = {
    {OMNI_LIGHT_CLASS_ID, L"Omnilight", L"Omni"},
    {Class_ID(0x1012, 0), L"Target_Spot", L"Spot"},
    {Class_ID(0x1013, 0), L"Target_Direct", L"Direct"},
    {Class_ID(0x1014, 0), L"Free_Spot", L"Spot"},
    {Class_ID(0x1015, 0), L"Free_Direct", L"Direct"},
    {Class_ID(0x32375fcc, 0x0b025cf0), L"Area_Omni", L"Area"},
    {Class_ID(0x658d4f97, 0x72cd4259), L"Area_Spot", L"Area"},
};

} // namespace

HelperObject* NewDummyObject() {
    return new DummyObject();
}

LightObject* NewOmniLight() {
    return NewStandardLight(OMNI_LIGHT_CLASS_ID);
}

LightObject* NewStandardLight(const Class_ID& classID) {
    for (const StandardLightClass& c : kStandardLights)
        if (c.id == classID) return new StandardLight(c.id, c.className, c.nodeName);
    return nullptr;
}

} // namespace host
