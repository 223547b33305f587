#include "sdk/classdesc.h"
#include "sdk/fp.h"
#include "sdk/interface.h"
#include "src/fp/core_registry.h"

Interface_ID FPInterface::GetID() {
    FPInterfaceDesc* desc = GetDesc();
    return desc ? desc->GetID() : Interface_ID(0, 0);
}

FPStatus FPInterface::Invoke(FunctionID fid, FPValue& result, FPParams* p) {
    // Functions run at the scene's current time.
    Interface* ip = GetCOREInterface();
    return _dispatch_fn(fid, ip ? ip->GetTime() : 0, result, p);
}

FPStatus FPInterface::Invoke(FunctionID fid, FPParams* p) {
    FPValue ignored;
    return Invoke(fid, ignored, p);
}

FPStatus FPInterface::_dispatch_fn(FunctionID, TimeValue, FPValue&, FPParams*) {
    return FPS_NO_SUCH_FUNCTION;
}

int FPFunctionDef::NumPositional() const {
    int n = 0;
    for (const FPParamDef& p : params)
        if (!p.keyword) ++n;
    return n;
}

FPInterfaceDesc::FPInterfaceDesc(Interface_ID id, const wchar_t* internalName,
                                 StringResID descriptionID, ClassDesc* classDesc, ULONG flags,
                                 std::initializer_list<FPFunctionDef> functions,
                                 std::initializer_list<FPPropertyDef> properties)
    : id_(id), internalName_(internalName ? internalName : L""), descriptionID_(descriptionID),
      classDesc_(classDesc), flags_(flags), functions_(functions), properties_(properties) {
    if (IsCore())
        host::detail::RegisterCoreInterface(this);
    else if (classDesc_)
        host::BindInterfaceDesc(classDesc_, this);
}

FPInterfaceDesc::~FPInterfaceDesc() {
    if (IsCore())
        host::detail::UnregisterCoreInterface(this);
    else if (classDesc_)
        host::UnbindInterfaceDesc(classDesc_, this);
}

const FPFunctionDef& FPInterfaceDesc::GetFunction(int i) const {
    if (i < 0 || i >= NumFunctions()) throw host::OutOfRangeException();
    return functions_[static_cast<size_t>(i)];
}

const FPFunctionDef* FPInterfaceDesc::FindFunction(FunctionID id) const {
    for (const FPFunctionDef& f : functions_)
        if (f.id == id) return &f;
    return nullptr;
}

const FPFunctionDef* FPInterfaceDesc::FindFunction(const wchar_t* name) const {
    for (const FPFunctionDef& f : functions_)
        if (host::SameFPName(f.name.c_str(), name)) return &f;
    return nullptr;
}

const FPPropertyDef& FPInterfaceDesc::GetProperty(int i) const {
    if (i < 0 || i >= NumProperties()) throw host::OutOfRangeException();
    return properties_[static_cast<size_t>(i)];
}

const FPPropertyDef* FPInterfaceDesc::FindProperty(const wchar_t* name) const {
    for (const FPPropertyDef& p : properties_)
        if (host::SameFPName(p.name.c_str(), name)) return &p;
    return nullptr;
}
