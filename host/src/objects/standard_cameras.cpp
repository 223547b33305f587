// The standard cameras: the free camera (FREE_CAMERA_CLASS_ID) and the target camera
// (TARGET_CAMERA_CLASS_ID), one class answering GenCamera (see sdk/gencamera.h). The field of
// view and the clip ranges are parameters of the camera's block; the six on/off settings are
// plain saved values. A target camera is aimed by its node's look-at controller (scripts:
// `targetCamera target:(targetObject pos:...)`); the camera itself holds no target.

#include <array>

#include "sdk/chunkio.h"
#include "sdk/gencamera.h"
#include "sdk/iparamb2.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

constexpr Class_ID kTargetObjectClassID{0x1020, 0};
constexpr std::size_t kSlots = std::size(kGenCameraSlots);

// The index of a slot's bit in kGenCameraSlots, or -1.
int IndexOf(int slot) {
    for (std::size_t i = 0; i < kSlots; ++i)
        if (kGenCameraSlots[i].bit == slot) return static_cast<int>(i);
    return -1;
}

class StandardCamera final : public BlockOwner<GenCamera> {
public:
    explicit StandardCamera(bool target) : target_(target) {}

    Class_ID ClassID() override { return target_ ? TARGET_CAMERA_CLASS_ID : FREE_CAMERA_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override {
        s = target_ ? L"Targetcamera" : L"Freecamera";
    }
    void InitNodeName(WStr& name) override { name = WStr(L"Camera"); }

    int GetCameraSetting(int slot) override {
        const int i = IndexOf(slot);
        return i < 0 ? 0 : settings_[static_cast<std::size_t>(i)];
    }
    void SetCameraSetting(int slot, int value, int) override {
        const int i = IndexOf(slot);
        if (i < 0 || settings_[static_cast<std::size_t>(i)] == value) return;
        PutRestore(
            this, [this, i, before = settings_[static_cast<std::size_t>(i)]] { Apply(i, before); },
            [this, i, value] { Apply(i, value); }, L"Camera Setting");
        Apply(i, value);
    }
    void Apply(int i, int value) {
        settings_[static_cast<std::size_t>(i)] = value;
        NotifyDependents(FOREVER, PART_CAMERA_SETTINGS, REFMSG_CHANGE);
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new StandardCamera(target_);
        copy->settings_ = settings_;
        CloneBlockInto(copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kSettingsChunk);
        isave->Write(settings_.data(), sizeof(int) * kSlots, &written);
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            if (iload->CurChunkID() == kSettingsChunk &&
                (iload->CurChunkLength() != sizeof(int) * kSlots ||
                 iload->Read(settings_.data(), sizeof(int) * kSlots, &read) != IO_OK))
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    static constexpr USHORT kSettingsChunk = 0x0001;

    bool target_;
    std::array<int, kSlots> settings_{};
};

// The node a target camera or light looks at: nothing of its own.
class TargetObject final : public GeomObject {
public:
    Class_ID ClassID() override { return kTargetObjectClassID; }
    void GetClassName(WStr& s, bool) const override { s = L"Targetobject"; }
    void InitNodeName(WStr& name) override { name = WStr(L"Target"); }
    int IsRenderable() override { return 0; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new TargetObject;
        BaseClone(this, copy, remap);
        return copy;
    }
};

extern BuiltinClassDesc theFreeCameraClass;
extern BuiltinClassDesc theTargetCameraClass;

StandardCamera* MakeCamera(bool target, BOOL loading) {
    auto* camera = new StandardCamera(target);
    if (!loading) MakeAutoParamBlocks(target ? &theTargetCameraClass : &theFreeCameraClass, camera);
    return camera;
}

BuiltinClassDesc theFreeCameraClass(
    L"Freecamera", SCLASS_CAMERA, FREE_CAMERA_CLASS_ID,
    [](BOOL loading) -> void* { return static_cast<Animatable*>(MakeCamera(false, loading)); },
    L"Standard");
BuiltinClassDesc theTargetCameraClass(
    L"Targetcamera", SCLASS_CAMERA, TARGET_CAMERA_CLASS_ID,
    [](BOOL loading) -> void* { return static_cast<Animatable*>(MakeCamera(true, loading)); },
    L"Standard");
BuiltinClassDesc theTargetObjectClass(L"Targetobject", SCLASS_GEOMOBJECT, kTargetObjectClassID,
                                      MakeFactory<TargetObject>(), L"Standard", 0);

ParamBlockDesc2 theFreeCameraParams(
    0, L"params", 0, &theFreeCameraClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"fov", TYPE_FLOAT, P_ANIMATABLE).Default(45.0f).Range(0.0f, 180.0f),
        ParamDef(1, L"nearclip", TYPE_WORLD, P_ANIMATABLE).Default(1.0f),
        ParamDef(2, L"farclip", TYPE_WORLD, P_ANIMATABLE).Default(1000.0f),
        ParamDef(5, L"targetDistance", TYPE_WORLD, P_ANIMATABLE).Default(160.0f),
    });
ParamBlockDesc2 theTargetCameraParams(
    0, L"params", 0, &theTargetCameraClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(0, L"fov", TYPE_FLOAT, P_ANIMATABLE).Default(45.0f).Range(0.0f, 180.0f),
        ParamDef(1, L"nearclip", TYPE_WORLD, P_ANIMATABLE).Default(1.0f),
        ParamDef(2, L"farclip", TYPE_WORLD, P_ANIMATABLE).Default(1000.0f),
        ParamDef(5, L"targetDistance", TYPE_WORLD, P_ANIMATABLE).Default(160.0f),
    });

} // namespace

CameraObject* NewFreeCamera() {
    return MakeCamera(false, FALSE);
}

} // namespace host
