// The stand-in's standard helper, camera and lights: the dummy, the free camera, the omni light
// and the other standard light classes.

#include "sdk/inode.h"
#include "sdk/object.h"
#include "sdk/trackedclasses.h"
#include "src/scene/chunks.h"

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

// A camera without a target; nothing of its own but its class.
class FreeCamera final : public CameraObject {
public:
    Class_ID ClassID() override { return FREE_CAMERA_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = WStr(L"Freecamera"); }
    void InitNodeName(WStr& name) override { name = WStr(L"Camera"); }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new FreeCamera();
        BaseClone(this, copy, remap);
        return copy;
    }
};

// A standard light whose references are the nodes of its exclusion list.
class StandardLight final : public LightObject {
public:
    StandardLight(const Class_ID& id, const wchar_t* className, const wchar_t* nodeName)
        : id_(id), className_(className), nodeName_(nodeName) {
        excl_.Bind(this, 0);
    }

    Class_ID ClassID() override { return id_; }
    void GetClassName(WStr& s, bool) const override { s = WStr(className_); }
    void InitNodeName(WStr& name) override { name = WStr(nodeName_); }
    int IsRenderable() override { return 0; }

    int NumRefs() override { return excl_.Count(); }
    RefTargetHandle GetReference(int i) override { return excl_.GetRef(i); }
    // The light only follows its listed nodes; their changes are not its own.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }

    ExclList* GetExclList() override { return &excl_; }
    BOOL GetUseLight() override { return useLight_; }
    void SetUseLight(int onOff) override {
        useLight_ = onOff != 0;
        NotifyDependents(FOREVER, 3, REFMSG_CHANGE);
    }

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
    void SetShadow(int onOff) override {
        settings_.shadow = onOff != 0 ? 1 : 0;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    int GetShadow() override { return static_cast<int>(settings_.shadow); }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new StandardLight(id_, className_, nodeName_);
        *copy->GetExclList() = excl_;
        copy->useLight_ = useLight_;
        copy->settings_ = settings_;
        BaseClone(this, copy, remap);
        return copy;
    }

    // The list's size and flags and the light switch; the listed nodes are the references.
    IOResult Save(ISave* isave) override {
        using namespace chunks;
        WriteValue(isave, kExclChunk, ExclHeader{excl_.Count(), excl_.Flags()});
        WriteValue(isave, kUseLightChunk, DWORD(useLight_));
        WriteValue(isave, kSettingsChunk, settings_);
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        using namespace chunks;
        return ForEachChunk(iload, [this, iload](USHORT id) -> IOResult {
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
            }
            return IO_OK;
        });
    }

protected:
    void SetReference(int i, RefTargetHandle target) override { excl_.SetRef(i, target); }

private:
    enum : USHORT {
        kExclChunk = 0x0100,
        kUseLightChunk = 0x0110,
        kSettingsChunk = 0x0120,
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

    Class_ID id_;
    const wchar_t* className_;
    const wchar_t* nodeName_;
    ExclList excl_;
    bool useLight_ = true;
    Settings settings_;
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

CameraObject* NewFreeCamera() {
    return new FreeCamera();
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
