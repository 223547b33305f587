/*
 * Thin wrappers over the function-publishing Invoke calls. InterfaceOf finds an interface, Get
 * runs a getter and turns any failure into a void value, and the typed getters read that value,
 * checking its kind only where a pointer or object is read. Set and Act send one parameter or none
 * and drop the call's status.
 */
#include "types/CATInterfaces.h"

#include "sdk/animatable.h"
#include "sdk/inode.h"
#include "sdk/reference.h"

namespace cat {

FPInterface* InterfaceOf(Animatable* anim, Interface_ID id) {
    // The dynamic_cast gives null when the returned interface is not a function-publishing one, so
    // a caller needs to check for null alone.
    return anim ? dynamic_cast<FPInterface*>(anim->GetInterface(id)) : nullptr;
}

FPValue Get(FPInterface* fpi, FunctionID fid) {
    FPValue result;
    // On failure a fresh FPValue is returned rather than result, so the getters below can read
    // TYPE_VOID as failure.
    if (!fpi || fpi->Invoke(fid, result) != FPS_OK) return FPValue();
    return result;
}

BYTE GetByte(FPInterface* fpi, FunctionID fid) {
    const FPValue v = Get(fpi, fid);
    // Only the void kind is tested; any other answer has its integer member masked. For example,
    // an int of 0x1234 gives 0x34.
    return v.type == TYPE_VOID ? 0 : static_cast<BYTE>(v.i & 0xff);
}

int GetInt(FPInterface* fpi, FunctionID fid) {
    const FPValue v = Get(fpi, fid);
    return v.type == TYPE_VOID ? 0 : v.i;
}

float GetFloat(FPInterface* fpi, FunctionID fid, float fallback) {
    const FPValue v = Get(fpi, fid);
    return v.type == TYPE_VOID ? fallback : v.f;
}

WStr GetText(FPInterface* fpi, FunctionID fid) {
    const FPValue v = Get(fpi, fid);
    return v.type == TYPE_TSTR_BV && v.tstr ? *v.tstr : WStr();
}

Color GetColor(FPInterface* fpi, FunctionID fid) {
    const FPValue v = Get(fpi, fid);
    return v.type == TYPE_COLOR_BV && v.clr ? *v.clr : Color();
}

INode* GetNode(FPInterface* fpi, FunctionID fid) {
    const FPValue v = Get(fpi, fid);
    if (v.type == TYPE_INODE) return v.n;
    // A reference target counts only when its superclass is the node class, so a controller
    // answered as a reference target yields null.
    if (v.type == TYPE_REFTARG && v.r && v.r->SuperClassID() == SCLASS_NODE)
        return static_cast<INode*>(v.r);
    return nullptr;
}

ReferenceTarget* GetTarget(FPInterface* fpi, FunctionID fid) {
    const FPValue v = Get(fpi, fid);
    if (v.type == TYPE_INODE) return v.n;
    return v.type == TYPE_REFTARG ? v.r : nullptr;
}

void Set(FPInterface* fpi, FunctionID fid, FPValue value) {
    if (!fpi) return;
    FPParams params;
    params.Append(std::move(value));
    fpi->Invoke(fid, &params);
}

void Act(FPInterface* fpi, FunctionID fid) {
    if (fpi) fpi->Invoke(fid);
}

} // namespace cat
