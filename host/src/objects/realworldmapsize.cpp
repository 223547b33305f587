// The real-world map size interface and the two classes that answer it: a geometric object
// (no sub-animatables) and an object-space modifier (a parameter block as its sub-animatable).
// Both save the switch with the scene.

#include "sdk/realworldmapsize.h"
#include "src/scene/lambdarestore.h"

#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/object.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace {

FPInterfaceDesc theRealWorldMapSizeDesc(
    RWMS_INTERFACE_ID, L"realWorldMapSizeInterface", 0, nullptr, FP_MIXIN,
    {{IRealWorldMapSize::kGetRealWorldMapSize, L"getRealWorldMapSize", TYPE_BOOL},
     {IRealWorldMapSize::kSetRealWorldMapSize,
      L"setRealWorldMapSize",
      TYPE_VOID,
      {{L"on", TYPE_BOOL}}}},
    {{IRealWorldMapSize::kGetRealWorldMapSize, IRealWorldMapSize::kSetRealWorldMapSize,
      L"realWorldMapSize", TYPE_BOOL}});

} // namespace

FPInterfaceDesc* IRealWorldMapSize::GetDesc() {
    return &theRealWorldMapSizeDesc;
}

FPStatus IRealWorldMapSize::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    switch (fid) {
    case kGetRealWorldMapSize:
        result = FPValue::Bool(GetUsePhysicalScaleUVs());
        return FPS_OK;
    case kSetRealWorldMapSize:
        if (!p || p->params.Count() < 1) return FPS_FAIL;
        SetUsePhysicalScaleUVs(p->params[0].b);
        return FPS_OK;
    default:
        return FPS_NO_SUCH_FUNCTION;
    }
}

namespace host {
namespace {

constexpr USHORT kSwitchChunk = 0x0300;

// The switch as one saved int; setting it tells the owner's dependents (part 2).
template <class Base> class MapSizeOwner : public Base, public IRealWorldMapSize {
public:
    BOOL GetUsePhysicalScaleUVs() override { return on_; }
    // Undoable, as every parameter a user sets.
    void SetUsePhysicalScaleUVs(BOOL on) override {
        SetUndoable(
            this, on_, on ? TRUE : FALSE,
            [this](BOOL value) {
                on_ = value;
                this->NotifyDependents(FOREVER, 2, REFMSG_CHANGE);
            },
            L"Real-World Map Size");
    }

    using Base::GetInterface;
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == RWMS_INTERFACE_ID) return static_cast<IRealWorldMapSize*>(this);
        return Base::GetInterface(id);
    }

protected:
    IOResult SaveSwitch(ISave* isave) {
        ULONG written = 0;
        isave->BeginChunk(kSwitchChunk);
        const int on = on_;
        const IOResult res = isave->Write(&on, sizeof on, &written);
        isave->EndChunk();
        return res;
    }
    // Reads the switch when the open chunk is its chunk.
    IOResult LoadSwitchChunk(ILoad* iload) {
        if (iload->CurChunkID() != kSwitchChunk) return IO_OK;
        int on = 0;
        ULONG read = 0;
        if (iload->Read(&on, sizeof on, &read) != IO_OK || read != sizeof on) return IO_ERROR;
        on_ = on ? TRUE : FALSE;
        return IO_OK;
    }
    BOOL on_ = FALSE;
};

class RWMSGeometry final : public MapSizeOwner<GeomObject> {
public:
    Class_ID ClassID() override { return RWMS_GEOMETRY_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"RWMS_Geometry"; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new RWMSGeometry;
        copy->on_ = on_;
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override { return SaveSwitch(isave); }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (LoadSwitchChunk(iload) != IO_OK) return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }
};

class RWMSModifier final : public MapSizeOwner<BlockOwner<OSModifier>> {
public:
    Class_ID ClassID() override { return RWMS_MODIFIER_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"RWMS_Modifier"; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new RWMSModifier;
        copy->on_ = on_;
        if (HasOwnName()) copy->SetName(GetName());
        CloneBlockInto(copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override {
        if (SaveModifierBase(isave) != IO_OK) return IO_ERROR;
        return SaveSwitch(isave);
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (LoadModifierBaseChunk(iload) != IO_OK || LoadSwitchChunk(iload) != IO_OK)
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }
};

BuiltinClassDesc theRWMSGeometryClass(L"RWMS_Geometry", SCLASS_GEOMOBJECT, RWMS_GEOMETRY_CLASS_ID,
                                      MakeFactory<RWMSGeometry>());

BuiltinClassDesc theRWMSModifierClass(
    L"RWMS_Modifier", SCLASS_OSMODIFIER, RWMS_MODIFIER_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* mod = new RWMSModifier;
        if (!loading) MakeAutoParamBlocks(&theRWMSModifierClass, mod);
        return static_cast<Animatable*>(mod);
    },
    L"Modifiers");

ParamBlockDesc2
    theRWMSModifierParams(0, L"params", 0, &theRWMSModifierClass, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
                          {
                              ParamDef(0, L"amount", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f),
                          });

} // namespace
} // namespace host
