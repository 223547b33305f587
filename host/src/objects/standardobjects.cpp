// The stand-in's standard helper and lights: the dummy, the omni light and the other standard
// light classes (the cameras are in standard_cameras.cpp).

#include <array>

#include "sdk/genlight.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb.h"
#include "sdk/mtl.h"
#include "sdk/object.h"
#include "sdk/trackedclasses.h"
#include "src/scene/chunks.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

// Changes of an object's own layout while it is read are no user's step.
class SuspendedHold {
public:
    SuspendedHold() : was_(theHold.IsSuspended()) {
        if (!was_) theHold.Suspend();
    }
    ~SuspendedHold() {
        if (!was_) theHold.Resume();
    }
    SuspendedHold(const SuspendedHold&) = delete;
    SuspendedHold& operator=(const SuspendedHold&) = delete;

private:
    bool was_;
};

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

// Parameters of a standard light's block: the colour and the multiplier (the host's script
// names), both animatable.
enum : int { kLightColor = 0, kLightMultiplier = 1 };
const ParamBlockDescID kLightParams[] = {
    {TYPE_RGBA, TRUE, 0, L"rgb"},
    {TYPE_FLOAT, TRUE, 1, L"multiplier"},
};
constexpr DWORD kLightBlockVersion = 1;

IParamBlock* NewLightBlock(const Color& color, float multiplier) {
    IParamBlock* pb = CreateParameterBlock(kLightParams, static_cast<int>(std::size(kLightParams)),
                                           kLightBlockVersion);
    pb->RawSet(kLightColor, Point3(color.r, color.g, color.b));
    pb->RawSet(kLightMultiplier, multiplier);
    return pb;
}

// A standard light: GenLight's slots (sdk/genlight.h); its colour and multiplier in a
// first-generation block, reference and sub-animatable 0; the projector map reference 1; the
// nodes of its exclusion list references 2.. . Scenes saved before the block was kept held the
// map as reference 0 and the list from 1 (before the map was kept, the list from 0) and the
// colour and multiplier as plain values: such a light keeps that layout while its references
// are restored and takes the current one, with a block of those values, once the load ends.
class StandardLight final : public GenLight {
public:
    StandardLight(const Class_ID& id, const wchar_t* className, const wchar_t* nodeName)
        : id_(id), className_(className), nodeName_(nodeName) {
        excl_.Bind(this, FirstExclRef());
    }

    // A new light's block with the defaults (white, 1).
    void MakeBlock() { ReplaceReference(kBlockRef, NewLightBlock(Color(1, 1, 1), 1.0f)); }

    Class_ID ClassID() override { return id_; }
    void GetClassName(WStr& s, bool) const override { s = WStr(className_); }
    void InitNodeName(WStr& name) override { name = WStr(nodeName_); }
    int IsRenderable() override { return 0; }

    int NumRefs() override { return FirstExclRef() + excl_.Count(); }
    RefTargetHandle GetReference(int i) override {
        if (layout_ == Layout::Current && i == kBlockRef) return block_;
        if (i == MapRef()) return map_;
        return excl_.GetRef(i);
    }
    int NumSubs() override { return block_ ? 1 : 0; }
    Animatable* SubAnim(int i) override { return i == 0 ? block_ : nullptr; }
    WStr SubAnimName(int i, bool) override { return i == 0 && block_ ? L"Parameters" : L""; }
    int SubNumToRefNum(int subNum) override { return subNum == 0 && block_ ? kBlockRef : -1; }

    // A change of the block is the light's own and goes on to its dependents; its listed nodes
    // and its map change on their own.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage,
                               BOOL) override {
        return hTarget && hTarget == block_ ? REF_SUCCEED : REF_STOP;
    }

    ExclList* GetExclList() override { return &excl_; }
    BOOL GetUseLight() override { return useLight_; }
    void SetUseLight(int onOff) override { SetLightSetting(0x0001, onOff != 0 ? 1 : 0, 0); }

    // Through the block (undoable, its change message passing through the light); a light
    // without one keeps plain values.
    void SetIntensity(TimeValue t, float f) override {
        if (block_) {
            block_->SetValue(kLightMultiplier, t, f);
            return;
        }
        plain_.multiplier = f;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    float GetIntensity(TimeValue t) override {
        return block_ ? block_->GetFloat(kLightMultiplier, t) : plain_.multiplier;
    }
    void SetRGBColor(TimeValue t, const Point3& rgb) override {
        if (block_) {
            block_->SetValue(kLightColor, t, rgb);
            return;
        }
        plain_.r = rgb.x;
        plain_.g = rgb.y;
        plain_.b = rgb.z;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    Point3 GetRGBColor(TimeValue t) override {
        return block_ ? block_->GetPoint3(kLightColor, t) : Point3(plain_.r, plain_.g, plain_.b);
    }
    void SetShadow(int onOff) override { SetLightSetting(0x0004, onOff != 0 ? 1 : 0, 0); }
    int GetShadow() override { return static_cast<int>(plain_.shadow); }

    // ---- GenLight
    int GetLightSetting(int slot) override {
        if (slot == 0x0001) return useLight_ ? 1 : 0;
        if (slot == 0x0004) return static_cast<int>(plain_.shadow);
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
            plain_.shadow = value != 0 ? 1 : 0;
        else
            slots_[static_cast<std::size_t>(SlotIndex(slot))] = value;
        NotifyDependents(FOREVER, slot == 0x0004 ? PART_ALL : PART_LIGHT_SETTINGS, REFMSG_CHANGE);
    }
    Texmap* GetProjMap() override { return map_; }
    void SetProjMap(Texmap* map) override {
        if (MapRef() < 0 || map == map_) return;
        ReplaceReference(MapRef(), map);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new StandardLight(id_, className_, nodeName_);
        copy->useLight_ = useLight_;
        copy->plain_ = plain_;
        copy->slots_ = slots_;
        copy->layout_ = layout_;
        copy->excl_.Bind(copy, copy->FirstExclRef());
        *copy->GetExclList() = excl_;
        if (block_) copy->ReplaceReference(kBlockRef, remap.CloneRef(block_));
        if (map_) copy->ReplaceReference(MapRef(), remap.CloneRef(map_));
        BaseClone(this, copy, remap);
        return copy;
    }

    // The list's size and flags, the light switch, the plain values and the settings, and the
    // layout of the references; the block, the map and the listed nodes are the references.
    IOResult Save(ISave* isave) override {
        using namespace chunks;
        WriteValue(isave, kExclChunk, ExclHeader{excl_.Count(), excl_.Flags()});
        WriteValue(isave, kUseLightChunk, DWORD(useLight_));
        Plain plain = plain_;
        if (block_) {
            const Point3 rgb = GetRGBColor(0);
            plain.r = rgb.x;
            plain.g = rgb.y;
            plain.b = rgb.z;
            plain.multiplier = GetIntensity(0);
        }
        WriteValue(isave, kSettingsChunk, plain);
        WriteValue(isave, kSlotsChunk, slots_);
        if (layout_ != Layout::ListOnly) WriteValue(isave, kMapFirstChunk, DWORD(1));
        if (layout_ == Layout::Current) WriteValue(isave, kBlockFirstChunk, DWORD(1));
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        using namespace chunks;
        bool mapFirst = false;
        bool blockFirst = false;
        const IOResult res =
            ForEachChunk(iload, [this, iload, &mapFirst, &blockFirst](USHORT id) -> IOResult {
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
                    if (ReadValue(iload, plain_) != IO_OK) return IO_ERROR;
                } else if (id == kSlotsChunk) {
                    if (ReadValue(iload, slots_) != IO_OK) return IO_ERROR;
                } else if (id == kMapFirstChunk) {
                    mapFirst = true;
                } else if (id == kBlockFirstChunk) {
                    blockFirst = true;
                }
                return IO_OK;
            });
        if (!blockFirst && block_) {
            // The file's light keeps its values without a block: the new light's goes.
            SuspendedHold suspended;
            DeleteReference(kBlockRef);
        }
        layout_ = blockFirst ? Layout::Current : mapFirst ? Layout::MapFirst : Layout::ListOnly;
        excl_.Bind(this, FirstExclRef());
        if (res == IO_OK && layout_ != Layout::Current)
            iload->RegisterPostLoadCallback(new TakeCurrentLayout(this));
        return res;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (layout_ == Layout::Current && i == kBlockRef) {
            block_ = dynamic_cast<IParamBlock*>(target);
            return;
        }
        if (i == MapRef()) {
            map_ = target && target->SuperClassID() == SCLASS_TEXMAP ? static_cast<Texmap*>(target)
                                                                     : nullptr;
            return;
        }
        excl_.SetRef(i, target);
    }

private:
    // How the references are numbered: the current layout, or one of two older ones that a
    // light read from an older scene keeps until its load ends.
    enum class Layout { Current, MapFirst, ListOnly };

    // Gives a light read with an older layout the current one once its references are back.
    class TakeCurrentLayout final : public PostLoadCallback {
    public:
        explicit TakeCurrentLayout(StandardLight* light)
            : light_(light), serial_(light->HostSerial()) {}
        void proc(ILoad*) override {
            if (IsLive(light_, serial_)) light_->TakeCurrentLayoutNow();
            delete this;
        }

    private:
        StandardLight* light_;
        std::uint64_t serial_;
    };

    // The map and the listed nodes move to their current places (the references stay with the
    // light: only their numbers change), and the plain colour and multiplier go into a new
    // block.
    void TakeCurrentLayoutNow() {
        if (layout_ == Layout::Current) return;
        layout_ = Layout::Current;
        excl_.Bind(this, FirstExclRef());
        SuspendedHold suspended;
        ReplaceReference(kBlockRef,
                         NewLightBlock(Color(plain_.r, plain_.g, plain_.b), plain_.multiplier));
    }

    enum : USHORT {
        kExclChunk = 0x0100,
        kUseLightChunk = 0x0110,
        kSettingsChunk = 0x0120,
        kSlotsChunk = 0x0130,
        kMapFirstChunk = 0x0140,
        kBlockFirstChunk = 0x0150,
    };
    static constexpr int kBlockRef = 0;
    // The colour and multiplier of a light without a block (and of older scenes), and the
    // shadow switch.
    struct Plain {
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
    int MapRef() const {
        return layout_ == Layout::Current ? 1 : layout_ == Layout::MapFirst ? 0 : -1;
    }
    int FirstExclRef() const { return MapRef() + 1; }

    Class_ID id_;
    const wchar_t* className_;
    const wchar_t* nodeName_;
    Layout layout_ = Layout::Current;
    ExclList excl_;
    bool useLight_ = true;
    Plain plain_;
    std::array<int, kSlotCount> slots_{};
    IParamBlock* block_ = nullptr;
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
    for (const StandardLightClass& c : kStandardLights) {
        if (c.id != classID) continue;
        auto* light = new StandardLight(c.id, c.className, c.nodeName);
        light->MakeBlock();
        return light;
    }
    return nullptr;
}

} // namespace host
