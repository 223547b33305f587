#include "types/RefAnimRWMS.h"

#include "core/opstate.h"
#include "core/stringtable.h"
#include "core/torvanesclassdesc.h"
#include "refanim/classifier.h"
#include "sdk/fp.h"
#include "sdk/object.h"
#include "types/typechunks.h"

namespace {

constexpr Interface_ID kRealWorldMapSizeInterface{0x09ff44ef, 0x6c050704};

ShapeObject* RWMSShapeOf(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_SHAPE ? dynamic_cast<ShapeObject*>(a) : nullptr;
}

FPInterface* InterfaceOf(Animatable* a) {
    return a ? dynamic_cast<FPInterface*>(a->GetInterface(kRealWorldMapSizeInterface)) : nullptr;
}

// The interface's n-th declared function (0-based).
FunctionID FunctionAt(FPInterface* fpi, int n) {
    FPInterfaceDesc* desc = fpi->GetDesc();
    return desc && n < desc->NumFunctions() ? desc->GetFunction(n).id : FP_NO_FUNCTION;
}

} // namespace

bool RefAnimRWMS::ReadSwitch(Animatable* a, int& value) {
    if (ShapeObject* shape = RWMSShapeOf(a)) {
        value = shape->GetUsePhysicalScaleUVs();
        return true;
    }
    FPInterface* fpi = InterfaceOf(a);
    const FunctionID get = fpi ? FunctionAt(fpi, 0) : FP_NO_FUNCTION;
    if (get == FP_NO_FUNCTION) return false;
    FPValue result;
    if (fpi->Invoke(get, result) != FPS_OK) return false;
    value = result.b;
    return true;
}

void RefAnimRWMS::WriteSwitch(Animatable* a, int value) {
    if (ShapeObject* shape = RWMSShapeOf(a)) {
        shape->SetUsePhysicalScaleUVs(value);
        return;
    }
    FPInterface* fpi = InterfaceOf(a);
    const FunctionID set = fpi ? FunctionAt(fpi, 1) : FP_NO_FUNCTION;
    if (set == FP_NO_FUNCTION) return;
    FPParams params;
    params.params.Append(FPValue::Bool(value ? TRUE : FALSE));
    fpi->Invoke(set, &params);
}

void RefAnimRWMS::Capture() {
    ReadSwitch(Anim, UseRWMS);
}

RefResult RefAnimRWMS::SetAnim(Animatable* a) {
    const RefResult result = RefAnim::SetAnim(a);
    if (a) IsShape = a->SuperClassID() == SCLASS_SHAPE ? 1 : 0;
    if (Anim) Capture();
    return result;
}

RefTargetHandle RefAnimRWMS::Clone(RemapDir& remap) {
    auto* copy = new RefAnimRWMS();
    BaseClone(this, copy, remap);
    copy->UseRWMS = UseRWMS;
    return copy;
}

RefResult RefAnimRWMS::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                        RefMessage message, BOOL) {
    if (GetOperationState() != OpIdle || TestOverriddenFlag(REFANIM_REPLACED) ||
        message != REFMSG_CHANGE || partID != 2 || !Anim || hTarget != Anim)
        return REF_STOP;
    if (!IsUndoingOrRedoing() && !TestOverriddenFlag(REFANIM_MODIFIED)) {
        const int old = UseRWMS;
        Capture();
        if ((old != 0) != (UseRWMS != 0)) SetOverriddenFlag(REFANIM_MODIFIED, TRUE, TRUE);
    } else {
        Capture();
    }
    return REF_STOP;
}

void RefAnimRWMS::Override(Animatable* root) {
    if (TestOverriddenFlag(REFANIM_REPLACED) && Anim &&
        (Anim->SuperClassID() == SCLASS_GEOMOBJECT || Anim->SuperClassID() == SCLASS_SHAPE)) {
        RefAnim::Override(root);
        return;
    }
    Animatable* found = nullptr;
    Animatable* parent = nullptr;
    int index = -1;
    int tabIndex = -1;
    Tab<int> numbers;
    if (!GetAnimByPath(root, &found, &parent, &index, &tabIndex, &numbers)) return;
    if (!found || ClassifyAnim(found, parent) != kTypeCode) return;
    if (TestOverriddenFlag(REFANIM_MODIFIED)) {
        IsShape = found->SuperClassID() == SCLASS_SHAPE ? 1 : 0;
        WriteSwitch(found, UseRWMS);
        RefAnim::SetAnim(found);
    } else {
        SetAnim(found);
    }
    PathByNumber = numbers;
}

IOResult RefAnimRWMS::Save(ISave* isave) {
    IOResult res = typechunks::WriteBaseChunk(*this, isave);
    if (res != IO_OK) return res;
    if ((res = typechunks::WriteValueChunk(isave, kSwitchChunk, UseRWMS)) != IO_OK) return res;
    return typechunks::WriteValueChunk(isave, kShapeChunk, IsShape);
}

IOResult RefAnimRWMS::Load(ILoad* iload) {
    return typechunks::ReadRecordChunks(*this, iload, [&](USHORT id) -> IOResult {
        switch (id) {
        case kSwitchChunk:
            return typechunks::ReadValue(iload, UseRWMS);
        case kShapeChunk:
            return typechunks::ReadValue(iload, IsShape);
        default:
            return IO_OK;
        }
    });
}

WStr RefAnimRWMS::GetTypeName() {
    return WStr(LoadResourceString(IDS_CLASS_REFANIMRWMS));
}

namespace {

class RefAnimRWMSClassDesc : public TorvanesClassDesc {
public:
    RefAnimRWMSClassDesc()
        : TorvanesClassDesc(L"RefAnimRWMS", IDS_CLASS_REFANIMRWMS, REFANIM_SUPERCLASS_ID,
                            RefAnimRWMS::kClassID) {}
    void* Create(BOOL) override { return new RefAnimRWMS(); }
};

} // namespace

ClassDesc2* GetRefAnimRWMSDesc() {
    static RefAnimRWMSClassDesc theDesc;
    return &theDesc;
}
